# Shared by scripts/run.sh (the local demo) and the end-to-end test: the demo
# root, its administrator account, the lighttpd configuration, and starting
# and stopping coredaemon and lighttpd. Source it; it defines functions only.
#
# A demo folder holds:
#   root/     the path root (NVR_ROOT) of webcgi and coredaemon
#   www/      lighttpd's document root: cgi-bin/webcgi, a link to the build
#   state/    lighttpd.conf, the logs, lighttpd's upload folder

# demo_layout DEMO_DIR SOURCE_DIR BUILD_DIR: a fresh demo folder.
demo_layout() {
  local demo="$1" src="$2" build="$3" root="$1/root" d t
  rm -rf "$root" "$demo/www" "$demo/state"
  for d in /bin /tmp /var/run /mnt/nand/app /mnt/nand2 /dev/shm /proc/net \
           /opt/app/www/webfile/json; do
    mkdir -p "$root$d"
  done
  # With a root set the programs run tools only from its bin/: the machine's
  # harmless ones, and the fakes of the tests for everything that would
  # change the machine (reboot, flash tools, ...).
  for t in mkdir tar unzip cp mv rm touch chmod cat uptime; do
    if command -v "$t" >/dev/null 2>&1; then
      ln -s "$(command -v "$t")" "$root/bin/$t"
    fi
  done
  for t in "$src"/tests/fixtures/bin/*; do
    if [ -f "$t" ]; then install -m 0755 "$t" "$root/bin/"; fi
  done
  # The mounts as the packet capture reads them: one recording disk beside
  # the root file system, memory and the flash.
  mkdir -p "$root/mnt/hdd1"
  printf '%s\n' '/dev/root / ext4 ro,relatime 0 0' 'tmpfs /tmp tmpfs rw 0 0' \
    'ubi0:app /mnt/nand ubifs rw 0 0' 'ubi1:oem /mnt/nand2 ubifs rw 0 0' \
    '/dev/sda1 /mnt/hdd1 ext4 rw,relatime 0 0' > "$root/proc/mounts"
  _demo_language_file > "$root/opt/app/www/webfile/json/en.json"
  # The core daemon's start marker, which the restart-state page reads: the
  # recorder's core daemon writes it once it runs, and coredaemon runs
  # whenever the demo does.
  : > "$root/tmp/kxcore"
  mkdir -p "$demo/www/cgi-bin" "$demo/state/uploads"
  ln -s "$build/cgi/webcgi" "$demo/www/cgi-bin/webcgi"
}

# demo_prepare DEMO_DIR SOURCE_DIR BUILD_DIR NAME: the demo as scripts/run.sh
# starts it, before its servers: the layout, the administrator NAME (with
# NVR_ADMIN_PASSWORD), the factory and demo rows, the device record and the
# recording of channel 0.
demo_prepare() {
  local demo="$1" src="$2" build="$3" name="$4"
  demo_layout "$demo" "$src" "$build"
  demo_seed_admin "$demo" "$build" "$name" >/dev/null
  demo_seed_settings "$demo" "$build" >/dev/null
  demo_seed_device "$demo" "$build" >/dev/null
  demo_seed_recording "$demo" "$build"
}

# The English texts of the login page, as /json serves them by page
# ("/json?lang=en&page=login"): a section from its "{//" line to its "}//"
# line.
_demo_language_file() {
  cat <<'EOF'
{//login.json
"title": "Network Video Recorder",
"userName": "User Name",
"password": "Password",
"login": "Login",
"forgotPassword": "Forgot password?",
"errorPassword": "The user name or the password is wrong."
}//login.json
EOF
}

# The bytes of a text field: TEXT, then NULs up to WIDTH bytes, as hex.
_demo_hex_text() {
  local text="$1" width="$2" hex
  hex="$(printf '%s' "$text" | od -An -v -tx1 | tr -d ' \n')"
  printf '%s' "$hex"
  printf '%*s' $(( (width - ${#text}) * 2 )) '' | tr ' ' '0'
}

# A little-endian 32-bit integer as hex.
_demo_le32() {
  local v=$(( $1 & 0xffffffff ))
  printf '%02x%02x%02x%02x' $(( v & 255 )) $(( (v >> 8) & 255 )) \
         $(( (v >> 16) & 255 )) $(( (v >> 24) & 255 ))
}

# demo_seed_admin DEMO_DIR BUILD_DIR NAME: stores account 0, an administrator
# (type 0) with every right on every channel. The password comes from the
# environment variable NVR_ADMIN_PASSWORD; only its MD5 is stored.
demo_seed_admin() {
  local demo="$1" build="$2" name="$3" md5 all hex i
  if [ -z "${NVR_ADMIN_PASSWORD:-}" ]; then
    echo "demo: NVR_ADMIN_PASSWORD is empty" >&2
    return 1
  fi
  md5="$(printf '%s' "$NVR_ADMIN_PASSWORD" | md5sum | cut -c1-32)"
  all="$(printf '%64s' '' | tr ' ' '1')"
  hex="$(_demo_le32 0)$(_demo_le32 1)"              # id, enable
  hex+="$(_demo_hex_text "$name" 64)"
  hex+="$(_demo_hex_text "$md5" 36)"
  hex+="$(_demo_le32 0)"                            # type
  for i in 1 2 3 4; do hex+="$(_demo_hex_text "$all" 65)"; done
  hex+="$(_demo_hex_text '' 33)$(_demo_hex_text 0 19)"
  for i in $(seq 20); do hex+="$(_demo_le32 1)"; done  # the twenty rights
  hex+="$(_demo_le32 -1)$(_demo_le32 -1)"           # permission words
  for i in 1 2 3 4; do hex+="ffffffff"; done        # channel masks
  printf '{"table": "user", "id": 0, "hex": "%s"}\n' "$hex" |
    NVR_ROOT="$demo/root" "$build/tools/kxdbtool/kxdbtool" seed -
}

# demo_seed_settings DEMO_DIR BUILD_DIR: the cleared rows a recorder has from
# the factory (tools/kxdbtool/factory_tables), so that the settings pages
# have a record to change.
demo_seed_settings() {
  local demo="$1" build="$2"
  NVR_ROOT="$demo/root" "$build/tools/kxdbtool/kxdbtool" factory \
    "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tools/kxdbtool/factory_tables"
  demo_rows | NVR_ROOT="$demo/root" "$build/tools/kxdbtool/kxdbtool" seed -
}

# demo_rows: the demo recorder's rows beside the factory's, as a seed file
# (the request reference's examples run on them too).
demo_rows() {
  _demo_network_rows
  _demo_camera_rows
  _demo_version_rows
}

# The versions the login page shows, the ones coredaemon reports on the
# device-information page (/1009), so that both pages agree.
_demo_version_rows() {
  printf '{"param": "software_version", "value": "V5.2.1 build 240612"}\n'
  printf '{"param": "hardware_version", "value": "V1.0"}\n'
}

# The camera protocols and models the demo recorder knows, and the password
# it gives the cameras on its PoE ports (the factory value).
_demo_camera_rows() {
  local id name
  printf '{"param": "poepsd", "value": "tv9087"}\n'
  for id in 0 1 2; do
    name=$(case $id in 0) echo ONVIF ;; 1) echo RTSP ;; 2) echo KXSF ;; esac)
    printf '{"table": "ipc_protocol", "id": %d, "hex": "%s"}\n' "$id" \
      "$(_demo_le32 "$id")$(_demo_hex_text "$name" 24)$(_demo_le32 1)$(_demo_le32 1)$(_demo_le32 1)"
  done
  for id in 0 1 2 3; do
    printf '{"table": "ipc_model", "id": %d, "hex": "%s"}\n' "$id" \
      "$(_demo_le32 "$id")$(_demo_le32 $((id % 3)))$(_demo_hex_text "IPC-D20$id" 32)$(_demo_le32 0)$(_demo_le32 $((id < 3)))"
  done
  # One ONVIF camera on channel 0 (the 1464-byte camera record: id, state,
  # enable, user, password, address, RTSP port, source path, sub-stream,
  # management port, the rest cleared), so that the status pages list it.
  printf '{"table": "camera", "id": 0, "hex": "%s"}\n' \
    "$(_demo_le32 0)$(_demo_le32 0)$(_demo_le32 1)$(_demo_hex_text '' 16)$(_demo_hex_text admin 64)$(_demo_hex_text '' 64)$(_demo_hex_text 192.168.1.64 64)$(_demo_le32 554)$(_demo_hex_text '' 256)$(_demo_le32 0)$(_demo_le32 0)$(_demo_hex_text '' 256)$(_demo_le32 80)$(_demo_hex_text '' 716)"
}

# An IPv4 block of the network record: enable, type, address, mask,
# gateway, two name servers, MTU.
_demo_ipv4() {
  printf '%s' "$(_demo_le32 "$1")$(_demo_le32 "$2")$(_demo_hex_text "$3" 16)"
  printf '%s' "$(_demo_hex_text "$4" 16)$(_demo_hex_text "$5" 16)$(_demo_hex_text "$6" 16)"
  printf '%s' "$(_demo_hex_text "$7" 16)$(_demo_le32 1500)"
}

# An empty IPv6 block (addresses read live with type 2).
_demo_ipv6() {
  _demo_hex_text '' 144
}

# The addressing, the service ports and the clock settings of the demo
# recorder, as a seed file.
_demo_network_rows() {
  local net port clock
  net="$(_demo_le32 0)$(_demo_hex_text nvr-demo 128)$(_demo_le32 0)$(_demo_le32 0)"
  net+="$(_demo_ipv4 1 0 192.168.1.10 255.255.255.0 192.168.1.1 192.168.1.1 8.8.8.8)"
  net+="$(_demo_ipv4 1 0 192.168.1.10 255.255.255.0 192.168.1.1 192.168.1.1 8.8.8.8)"
  net+="$(_demo_ipv4 0 1 10.0.0.10 255.255.255.0 10.0.0.1 10.0.0.1 '')"
  net+="$(_demo_hex_text '' 36)$(_demo_ipv6)$(_demo_ipv6)$(_demo_le32 2)$(_demo_le32 2)"
  net+="$(_demo_ipv6)$(_demo_le32 2)$(_demo_le32 0)"
  port="$(_demo_le32 0)$(_demo_le32 22)$(_demo_le32 80)$(_demo_le32 554)$(_demo_le32 6036)"
  port+="$(_demo_hex_text '' 256)$(_demo_le32 0)$(_demo_le32 443)$(_demo_le32 0)"
  clock="$(_demo_le32 1)$(_demo_le32 0)$(_demo_hex_text GMT+00:00 32)$(_demo_hex_text London 32)"
  clock+="$(_demo_hex_text pool.ntp.org 64)$(_demo_le32 1)$(_demo_le32 24)$(_demo_le32 0)"
  printf '{"table": "network", "id": 0, "hex": "%s"}\n' "$net"
  printf '{"table": "port", "id": 0, "hex": "%s"}\n' "$port"
  printf '{"table": "time_conf", "id": 0, "hex": "%s"}\n' "$clock"
}

# demo_seed_device DEMO_DIR BUILD_DIR: the recorder's device record (592
# bytes) with its device id and channel count, so that a recording search
# knows how many channels the recorder has.
demo_seed_device() {
  local demo="$1" build="$2" hex
  hex="$(_demo_le32 255)$(_demo_le32 32)"
  hex+="$(printf '%*s' $(( (592 - 8) * 2 )) '' | tr ' ' '0')"
  printf '{"table": "device", "id": 0, "hex": "%s"}\n' "$hex" |
    NVR_ROOT="$demo/root" "$build/tools/kxdbtool/kxdbtool" seed -
}

# demo_lighttpd_conf DEMO_DIR PORT: lighttpd on 127.0.0.1:PORT running webcgi
# through mod_cgi. A request for /cgi-bin/webcgi/1000 reaches webcgi with
# PATH_INFO "/1000" and NVR_ROOT in its environment.
demo_lighttpd_conf() {
  local demo="$1" port="$2"
  cat <<EOF
server.modules = ("mod_setenv", "mod_cgi")
server.document-root = "$demo/www"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$demo/state/error.log"
server.upload-dirs = ("$demo/state/uploads")
server.follow-symlink = "enable"
cgi.assign = ("/webcgi" => "")
setenv.add-environment = ("NVR_ROOT" => "$demo/root")
EOF
}

DEMO_DAEMON_PID=""
DEMO_LIGHTTPD_PID=""

# demo_start_daemon DEMO_DIR BUILD_DIR: coredaemon in the root, until its
# socket is there. Its output goes to state/coredaemon.log.
demo_start_daemon() {
  local demo="$1" build="$2" i
  # A session of its own: Ctrl-C at the terminal reaches the script, which
  # stops the servers in order, and not the servers themselves.
  NVR_ROOT="$demo/root" setsid "$build/daemon/coredaemon" >"$demo/state/coredaemon.log" 2>&1 &
  DEMO_DAEMON_PID=$!
  for i in $(seq 100); do
    [ -S "$demo/root/var/run/kxsocket" ] && return 0
    kill -0 "$DEMO_DAEMON_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "demo: coredaemon did not start (see $demo/state/coredaemon.log)" >&2
  return 1
}

# demo_start_lighttpd DEMO_DIR PORT: lighttpd in the foreground of a
# background job, until it has bound its port. 1 when it could not start
# (the port taken, for one); demo_lighttpd_errors says why.
demo_start_lighttpd() {
  local demo="$1" port="$2" log="$1/state/error.log" i
  demo_lighttpd_conf "$demo" "$port" >"$demo/state/lighttpd.conf"
  : >"$log"
  setsid lighttpd -D -f "$demo/state/lighttpd.conf" >"$demo/state/lighttpd.log" 2>&1 &
  DEMO_LIGHTTPD_PID=$!
  for i in $(seq 200); do
    if ! kill -0 "$DEMO_LIGHTTPD_PID" 2>/dev/null; then
      wait "$DEMO_LIGHTTPD_PID" 2>/dev/null || true
      DEMO_LIGHTTPD_PID=""
      return 1
    fi
    # Written once the port is bound, so a server already on it is not
    # mistaken for ours.
    if grep -q 'server started' "$log" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  kill -TERM "$DEMO_LIGHTTPD_PID" 2>/dev/null || true
  wait "$DEMO_LIGHTTPD_PID" 2>/dev/null || true
  DEMO_LIGHTTPD_PID=""
  return 1
}

# demo_lighttpd_errors DEMO_DIR: what lighttpd said of its last start. It
# reports what goes wrong before its error log is open (a port that is
# taken: "Address already in use") on its own output, the rest in the log.
demo_lighttpd_errors() {
  local demo="$1" f
  for f in "$demo/state/lighttpd.log" "$demo/state/error.log"; do
    if [ -s "$f" ]; then cat "$f"; fi
  done
}

# Stops what demo_start_* started, by its process id, and waits for it.
demo_stop() {
  local pid
  for pid in "$DEMO_LIGHTTPD_PID" "$DEMO_DAEMON_PID"; do
    [ -n "$pid" ] || continue
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  DEMO_LIGHTTPD_PID=""
  DEMO_DAEMON_PID=""
}

# A recording of channel 0 for the download page: a 10 s clip of ffmpeg's
# test source (H.264 in 4:2:0, which common players and browsers decode,
# with the fastest preset; no B-frames, an access-unit delimiter before
# every frame, a key frame every 2 s) cut into the daemon substitute's frame file, recorded from
# 2024-03-07 09:00:00 UTC (1709802000).
demo_seed_recording() {
  local demo="$1" build="$2" dir="$1/root/mnt/nand/record"
  command -v ffmpeg >/dev/null 2>&1 || return 0
  mkdir -p "$dir"
  ffmpeg -v error -nostdin -f lavfi -i testsrc=size=640x360:rate=25 -t 10 \
         -c:v libx264 -preset ultrafast -pix_fmt yuv420p -bf 0 -g 50 -bsf:v h264_metadata=aud=insert \
         -f h264 -y "$dir/ch0.h264" &&
    "$build/tools/h264frames/h264frames" "$dir/ch0.h264" 640 360 25 "$dir/ch0.frames" 1709802000
  rm -f "$dir/ch0.h264"
}
