#!/usr/bin/env bash
# lighttpd_test.sh SOURCE_DIR BUILD_DIR: log in through lighttpd, list the
# accounts with the session cookie, add and delete an account, log out, and
# see that the session is no longer served.
set -euo pipefail
src="$1"
build="$2"
. "$src/scripts/demo-lib.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in lighttpd curl md5sum; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh installs it)"
done

demo="$(mktemp -d "${TMPDIR:-/tmp}/nvr-e2e.XXXXXX")"
cleanup() {
  demo_stop
  if [ -n "${NVR_KEEP_ROOT:-}" ]; then echo "kept $demo"; else rm -rf "$demo"; fi
}
trap cleanup EXIT

password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
md5="$(printf '%s' "$password" | md5sum | cut -c1-32)"
demo_layout "$demo" "$src" "$build"
NVR_ADMIN_PASSWORD="$password" demo_seed_admin "$demo" "$build" admin >/dev/null
demo_start_daemon "$demo" "$build" || fail "coredaemon did not start"

# A free port: lighttpd refuses a taken one, then the next candidate is tried.
port=""
for attempt in $(seq 20); do
  candidate=$(( 20000 + (RANDOM * 7 + attempt) % 40000 ))
  if demo_start_lighttpd "$demo" "$candidate"; then
    port="$candidate"
    break
  fi
done
[ -n "$port" ] || { demo_lighttpd_errors "$demo" >&2; fail "lighttpd did not start"; }
url="http://127.0.0.1:$port/cgi-bin/webcgi"

# request PATH [curl arguments]: the body of the answer; HTTP status in $status.
request() {
  local path="$1" out
  shift
  out="$(curl -s -w '\n%{http_code}' "$@" "$url$path")"
  status="${out##*$'\n'}"
  body="${out%$'\n'*}"
}

json() {
  request "$1" -H 'Content-Type: application/json' --data-binary "$2" "${@:3}"
}

json /1000 "{\"userName\":\"admin\",\"md5\":\"wrong\"}"
[ "$body" = '{ "type": -1 }' ] || fail "login with a wrong hash: $body"

json /1000 "{\"userName\":\"admin\",\"md5\":\"$md5\"}"
[ "$status" = 200 ] || fail "login: HTTP $status"
sid="$(printf '%s' "$body" | sed -n 's/.*"sessionId": "\([0-9]\{32\}\)".*/\1/p')"
[ -n "$sid" ] || fail "login: no session id in $body"
case "$body" in *'"type": 0, "userName": "admin"'*) ;; *) fail "login reply: $body" ;; esac
cookie="userName=admin; sessionId=$sid"

request /6070 -b "$cookie"
case "$body" in '[ { "id": 0, "enable": 1, "name": "admin", "password": ""'*) ;; *) fail "list: $body" ;; esac
case "$body" in *"$md5"*) fail "the list shows the stored hash" ;; esac

new_md5="$(printf '%s' 'another password' | md5sum | cut -c1-32)"
json /6071 "{\"name\":\"guest\",\"password\":\"$new_md5\",\"type\":2,\"permission\":0,\"remotePermission\":0,\"remoteliveview\":\"1111\"}" -b "$cookie"
[ "$body" = "id=1" ] || fail "add: $body"
request /6070 -b "$cookie"
case "$body" in *'"id": 1, "enable": 1, "name": "guest", "password": ""'*) ;; *) fail "list after add: $body" ;; esac

json /1000 "{\"userName\":\"guest\",\"md5\":\"$new_md5\"}"
guest_sid="$(printf '%s' "$body" | sed -n 's/.*"sessionId": "\([0-9]\{32\}\)".*/\1/p')"
[ -n "$guest_sid" ] || fail "guest login: $body"

json /6073 '{"id":1,"type":2}' -b "$cookie"
[ "$body" = "OK" ] || fail "delete: $body"
request /6070 -b "$cookie"
case "$body" in *guest*) fail "list after delete: $body" ;; esac
# The deleted account's session ended with it.
request /6070 -b "sessionId=$guest_sid"
[ "$status" = 500 ] || fail "deleted account's session still served: $body"

request /1014 -b "$cookie"
[ "$body" = "OK" ] || fail "logout: $body"
# webcgi writes nothing for a request without a live session; lighttpd
# turns the empty CGI answer into its own error page.
request /6070 -b "$cookie"
[ "$status" = 500 ] || fail "after logout: HTTP $status"
case "$body" in *admin*) fail "after logout the list came: $body" ;; esac

echo "PASS: lighttpd on 127.0.0.1:$port"
