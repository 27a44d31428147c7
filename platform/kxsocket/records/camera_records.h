// Wire records of the camera pages, shared with the core daemon: the live
// camera list, the camera search, address changes, login tests and the
// parameters of a camera's own web interface. Little-endian; every text is
// NUL-terminated within its field.
#pragma once

#include <cstddef>
#include <cstdint>

// One connected camera of the reply to REQ_GET_CAMERA_LIST.
struct camera_list_reply {
    // Every text length in this record is a multiple of 4, so the ints fall on 4-byte boundaries
    // without help and the compiler adds no padding. A text of another length would bring unnamed
    // bytes in front of the next int or at the end of the record.
    int32_t id;
    int32_t managePort;
    int32_t camProtocol;
    int32_t state;
    int32_t mainRtspPort;
    // 32 bytes hold 31 characters and the NUL. A dotted IPv4 address needs at most 15 characters,
    // but the longest text form of an IPv6 address, 45 characters, would not fit.
    char ipAddr[32];
    char vendor[192];
    char sn[128];
    char fwVersion[64];
    // The field is 48 bytes here and in camera_ip_req but 32 in camera_search_reply, so code that
    // carries an address between these records has to bound the copy by the destination's size.
    char mac[48];
    // This is far wider than the 64-byte model of camera_search_reply. A text taken from here can
    // hold 323 characters and must be cut to 63 before it goes into the other record.
    char model[324];
    int32_t poechannel;
    int32_t physicalport;
    int32_t alarmin;
    int32_t alarmout;
    int32_t whiteLed;
    int32_t ledAlarm;
    int32_t ledManual;
    int32_t minorid;
    int32_t subState;
    int32_t connectState;
    // A second serial number text beside sn, and only half as wide: 63 characters fit here, 127 in
    // sn. The two are separate fields, so filling one leaves the other as it was.
    char snReal[64];
    char ddns[64];
    char chipinfo[64];
};

// The sum is 20 bytes of ints, 788 of texts from ipAddr to model, 40 of ints and 192 of texts,
// which gives 1040. Both ends of the socket must agree on it, so a changed field stops the build
// here instead of shifting what the peer reads.
static_assert(sizeof(camera_list_reply) == 1040, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, managePort) == 4, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, camProtocol) == 8, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, state) == 12, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, mainRtspPort) == 16, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, ipAddr) == 20, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, vendor) == 52, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, sn) == 244, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, fwVersion) == 372, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, mac) == 436, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, model) == 484, "camera_list_reply layout");
// The ten ints start at 484 + 324 = 808 and end at 848, where snReal begins. Swapping two of them
// would keep the size at 1040, which is why each offset is checked as well as the total.
static_assert(offsetof(camera_list_reply, poechannel) == 808, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, physicalport) == 812, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, alarmin) == 816, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, alarmout) == 820, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, whiteLed) == 824, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, ledAlarm) == 828, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, ledManual) == 832, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, minorid) == 836, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, subState) == 840, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, connectState) == 844, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, snReal) == 848, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, ddns) == 912, "camera_list_reply layout");
static_assert(offsetof(camera_list_reply, chipinfo) == 976, "camera_list_reply layout");

// One found camera of the reply to REQ_SEARCH_CAMERAS.
struct camera_search_reply {
    // The record shares many fields with camera_list_reply, but their order and widths differ.
    // Copy field by field between the two; a block copy would put the port into the middle of a
    // text.
    char ipAddr[32];
    char macAddr[32];
    int32_t managePort;
    int32_t protocol;
    char vendor[192];
    char sn[128];
    char fwVersion[64];
    char model[64];
    // This int sits between two runs of texts. It stays aligned because the texts before it end at
    // 456 + 64 = 520, a multiple of 4.
    int32_t modelId;
    char netmask[32];
    char dns[32];
    char gateway[32];
    // Eight bytes hold an interface name of 7 characters, while netif in camera_ip_req has room
    // for 5. A name such as "eth0" fits both, but one of 6 or 7 characters found by a search does
    // not fit the address change.
    char netif[8];
    int32_t active_status;
    char name[64];
    char snReal[64];
};

// The last field starts at 696 and is 64 bytes long, so the record ends at 760 with no tail
// padding. In an array of these records, record i therefore starts at exactly 760 * i.
static_assert(sizeof(camera_search_reply) == 760, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, macAddr) == 32, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, managePort) == 64, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, protocol) == 68, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, vendor) == 72, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, sn) == 264, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, fwVersion) == 392, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, model) == 456, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, modelId) == 520, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, netmask) == 524, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, dns) == 556, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, gateway) == 588, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, netif) == 620, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, active_status) == 628, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, name) == 632, "camera_search_reply layout");
static_assert(offsetof(camera_search_reply, snReal) == 696, "camera_search_reply layout");

// The payload of REQ_SET_CAMERA_IP: a found camera's new network settings.
struct camera_ip_req {
    // At 48 bytes this takes the whole 32-byte macAddr of a search reply, NUL included. The result
    // entries of a batch use the same width for their mac.
    char macAddr[48];
    // The old and new addresses are neighbours of the same type and size, so the compiler can't
    // notice if they are swapped. The old one is the address the camera has before the change.
    char oldIpcAddr[32];
    char newIpcAddr[32];
    char netmask[32];
    char gateway[32];
    char primaryDNS[32];
    int32_t port;
    char username[64];
    // The odd size is 32 characters plus the NUL. It ends at 276 + 33 = 309, which is not a
    // multiple of 4, and so the next int can't follow directly.
    char password[33];
    // These bytes fill 309 to 311 so that protocol lands on 312. The compiler would leave the same
    // gap without them, but as a named member they are zeroed by an empty initializer, while the
    // contents of real padding are not guaranteed.
    uint8_t reserved0[3];
    int32_t protocol;
    uint8_t reserved1[64];
    // Six bytes leave 5 characters for the name, and together with the two reserved bytes after it
    // they round the record up to 388, a multiple of 4.
    char netif[6];
    uint8_t reserved2[2];
};

// camera_ip_batch_req embeds this record, so a change of its size also moves channelId and
// modifynum there and makes the checks of both records fail.
static_assert(sizeof(camera_ip_req) == 388, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, oldIpcAddr) == 48, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, newIpcAddr) == 80, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, netmask) == 112, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, gateway) == 144, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, primaryDNS) == 176, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, port) == 208, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, username) == 212, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, password) == 276, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, protocol) == 312, "camera_ip_req layout");
static_assert(offsetof(camera_ip_req, netif) == 380, "camera_ip_req layout");

// The payload of REQ_BATCH_SET_CAMERA_IP: one camera of a batch.
struct camera_ip_batch_req {
    // The single-camera record comes first and unchanged, so its fields keep the same offsets in
    // both requests and the code that fills one can fill this member too. The two batch fields
    // follow at 388.
    camera_ip_req ip;
    int32_t channelId;
    int32_t modifynum;
};

static_assert(sizeof(camera_ip_batch_req) == 396, "camera_ip_batch_req layout");
static_assert(offsetof(camera_ip_batch_req, channelId) == 388, "camera_ip_batch_req layout");
static_assert(offsetof(camera_ip_batch_req, modifynum) == 392, "camera_ip_batch_req layout");

// The capacity of the result array, and with it part of the wire size: each step of 1 changes
// camera_ip_batch_result by 52 bytes.
#define CAMERA_IP_RESULTS 64

// Each result carries the camera's mac, so it can be matched to its request by address instead of
// by its place in the array.
struct camera_ip_result {
    char mac[48];
    int32_t result;
};

// The reply to REQ_GET_BATCH_IP_RESULT: the outcome of each camera of the
// last batch, `count` entries of `entry`.
struct camera_ip_batch_result {
    uint8_t reserved0[4];
    // The array has 64 places whatever this says, so a reader should bound its loop by both count
    // and CAMERA_IP_RESULTS. With a count of 0 there is no entry to read.
    int32_t count;
    uint8_t reserved1[8];
    camera_ip_result entry[CAMERA_IP_RESULTS];
};

// The entry size is checked on its own because it sets the stride of the array: entry[0] starts at
// 16, entry[1] at 16 + 52 = 68. The total is 16 + 64 * 52 = 3344.
static_assert(sizeof(camera_ip_result) == 52, "camera_ip_batch_result layout");
static_assert(offsetof(camera_ip_result, result) == 48, "camera_ip_batch_result layout");
static_assert(sizeof(camera_ip_batch_result) == 3344, "camera_ip_batch_result layout");
static_assert(offsetof(camera_ip_batch_result, count) == 4, "camera_ip_batch_result layout");
static_assert(offsetof(camera_ip_batch_result, entry) == 16, "camera_ip_batch_result layout");

// The payload of REQ_TEST_CAMERA: can the recorder log in to a camera.
struct camera_test_req {
    // From here to camProtocol the fields match those of camera_test_port_req in order and size,
    // but lie 4 bytes earlier, because that record opens with a reserved int. A pointer to one
    // must not be used as the other.
    char ipAddr[32];
    int32_t managePort;
    char userName[64];
    char password[33];
    // Fills the gap after the 33-byte password, from 133 to 135, so that camProtocol is aligned at
    // 136.
    uint8_t reserved0[3];
    int32_t camProtocol;
    uint8_t reserved1[72];
};

// camProtocol ends at 140 and the 72 reserved bytes bring the record to 212. They are part of the
// payload and have to be sent even though they carry no named value.
static_assert(sizeof(camera_test_req) == 212, "camera_test_req layout");
static_assert(offsetof(camera_test_req, managePort) == 32, "camera_test_req layout");
static_assert(offsetof(camera_test_req, userName) == 36, "camera_test_req layout");
static_assert(offsetof(camera_test_req, password) == 100, "camera_test_req layout");
static_assert(offsetof(camera_test_req, camProtocol) == 136, "camera_test_req layout");

// The payload of REQ_TEST_CAMERA_PORT.
struct camera_test_port_req {
    int32_t reserved0;   // 0
    char ipAddr[32];
    int32_t managePort;
    char userName[64];
    char password[33];
    // The password ends at 104 + 33 = 137, and three bytes bring camProtocol to 140.
    uint8_t reserved1[3];
    int32_t camProtocol;
    uint8_t reserved2[4];
};

// Only 4 reserved bytes close this record, against 72 in camera_test_req, so the payloads are 148
// and 212 bytes long. Take the length from the type that belongs to the request.
static_assert(sizeof(camera_test_port_req) == 148, "camera_test_port_req layout");
static_assert(offsetof(camera_test_port_req, ipAddr) == 4, "camera_test_port_req layout");
static_assert(offsetof(camera_test_port_req, managePort) == 36, "camera_test_port_req layout");
static_assert(offsetof(camera_test_port_req, userName) == 40, "camera_test_port_req layout");
static_assert(offsetof(camera_test_port_req, password) == 104, "camera_test_port_req layout");
static_assert(offsetof(camera_test_port_req, camProtocol) == 140, "camera_test_port_req layout");

// The payload of REQ_GET_IPC_PARAM and REQ_SET_IPC_PARAM: one setting of a
// camera's own web interface.
struct camera_http_param_req {
    int32_t id;          // channel of the camera
    char pagename[64];   // may be empty
    char httpname[64];
    char key[128];
    // At most 127 characters and the NUL fit. A longer setting has to be refused or cut before the
    // copy, since flag follows directly at 388.
    char value[128];     // empty in a get
    // It depends on both the operation and the page name: a get with an empty pagename sends 1, a
    // get that names a page sends 0, and a set sends 0 in either case.
    int32_t flag;        // 1 in a get whose pagename is empty, else 0
};

// The reply has the same size of 392, so a length check can't tell the two records apart. The
// request spends its spare 4 bytes on flag at the end, the reply on reserved0 after id.
static_assert(sizeof(camera_http_param_req) == 392, "camera_http_param_req layout");
static_assert(offsetof(camera_http_param_req, pagename) == 4, "camera_http_param_req layout");
static_assert(offsetof(camera_http_param_req, httpname) == 68, "camera_http_param_req layout");
static_assert(offsetof(camera_http_param_req, key) == 132, "camera_http_param_req layout");
static_assert(offsetof(camera_http_param_req, value) == 260, "camera_http_param_req layout");
static_assert(offsetof(camera_http_param_req, flag) == 388, "camera_http_param_req layout");

// The reply to REQ_GET_IPC_PARAM.
struct camera_http_param_reply {
    int32_t id;
    // This shifts the texts 4 bytes further than in the request: value is at 264 here and at 260
    // there. Read through the request's type, each text would start 4 bytes too early.
    uint8_t reserved0[4];
    char pagename[64];
    char httpname[64];
    char key[128];
    char value[128];
};

static_assert(sizeof(camera_http_param_reply) == 392, "camera_http_param_reply layout");
static_assert(offsetof(camera_http_param_reply, pagename) == 8, "camera_http_param_reply layout");
static_assert(offsetof(camera_http_param_reply, httpname) == 72, "camera_http_param_reply layout");
static_assert(offsetof(camera_http_param_reply, key) == 136, "camera_http_param_reply layout");
static_assert(offsetof(camera_http_param_reply, value) == 264, "camera_http_param_reply layout");

// The operation-log detail of a camera slot's change (detail type 111).
#define CAMERA_LOG_DETAIL_TYPE 111

// The strings for protocol and transport are stored as words and not as codes, so a reader of the
// log needs no table to show them. The record is 176 bytes long, reserved parts included.
struct camera_log_detail {
    int32_t parameter;      // the log parameter of the operation
    char ip[64];
    int32_t port;
    // Channels count from 1 in the log: the slot with id 0 is written as 1. Subtract 1 before
    // using the value as an id again.
    int32_t channel;        // id + 1
    uint8_t reserved0[64];
    char protocol[16];      // "ONVIF", "RTSP" or "KXSF"
    // "RTSP Over HTTPS" has 15 characters and fills the field exactly with its NUL. A longer
    // transport name would need a wider field, which moves syncTime and changes the record size.
    char transport[16];     // "UDP", "TCP" or "RTSP Over HTTPS"
    // Only 8 bits survive: a slot value of -1 is logged as 255, and 256 would be logged as 0.
    uint8_t syncTime;       // low byte of the slot's syncTime
    uint8_t reserved1[3];
};

static_assert(sizeof(camera_log_detail) == 176, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, ip) == 4, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, port) == 68, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, channel) == 72, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, protocol) == 140, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, transport) == 156, "camera_log_detail layout");
static_assert(offsetof(camera_log_detail, syncTime) == 172, "camera_log_detail layout");

// One stream's limits and current encoding in a stream reply.
struct stream_resolution {
    int32_t width;
    int32_t height;
};

// The list takes 24 * 8 = 192 bytes, which is where framerateMax starts. Another count would move
// the 13 ints behind it in both blocks of the stream reply.
#define STREAM_RESOLUTIONS 24

// One type serves both main and sub, so a field is found at 8 plus its offset for the main stream
// and at 252 plus its offset for the sub-stream.
struct stream_block {
    // With 1920x1080, 1280x720 and 0x0 the list has two sizes. A full list has no end pair, so a
    // loop must also stop at STREAM_RESOLUTIONS or it would read the frame rate limits as a size.
    stream_resolution res[STREAM_RESOLUTIONS];   // ends at the first pair with a zero member
    // The maximum comes before the minimum for frame rate and bitrate, but the I-frame interval
    // limits at the end of the block are the other way round.
    int32_t framerateMax;
    int32_t framerateMin;
    int32_t bitrateMax;
    int32_t bitrateMin;
    int32_t videoType;
    int32_t width;                               // current size
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeinterval;
    int32_t bitrateCtrl;
    int32_t iframeIntervalMin;
    int32_t iframeIntervalMax;
};

static_assert(sizeof(stream_block) == 244, "stream_block layout");
static_assert(offsetof(stream_block, framerateMax) == 192, "stream_block layout");
static_assert(offsetof(stream_block, iframeIntervalMax) == 240, "stream_block layout");

// The reply of REQ_GET_STREAM_PARAMS (payload: the int channel).
struct stream_params_reply {
    // Test this first: with any other value than 0 the blocks and flags below must not be shown or
    // used as the basis of a new setting.
    int32_t stateCode;       // 0: the rest is valid
    int32_t id;
    stream_block main;
    stream_block sub;
    int32_t subEnable;
    int32_t audioEnable;
    int32_t videoTypeEnable;
    int32_t ipc_type;
    int32_t mainStream;
    int32_t subStream;
    int32_t SupportSmartStream;
    int32_t SmartStream;
    int32_t SmartStreamLevel;
    int32_t SubSupportSmartStream;
    int32_t SubSmartStream;
    int32_t SubSmartStreamLevel;
    int32_t mainGop;
    int32_t subGop;
    int32_t thirdGop;
    uint8_t reserved[68];
};

static_assert(sizeof(stream_params_reply) == 624, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, id) == 4, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, main) == 8, "stream_params_reply layout");
// Nested fields are checked by adding the two offsets, here 8 + 192 = 200. This ties the position
// in the whole reply down, not just the position inside the block.
static_assert(offsetof(stream_params_reply, main) + offsetof(stream_block, framerateMax) == 200,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, main) + offsetof(stream_block, videoType) == 216,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, main) + offsetof(stream_block, width) == 220,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, main) + offsetof(stream_block, iframeinterval) == 236,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, main) + offsetof(stream_block, iframeIntervalMin) == 244,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, sub) == 252, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, sub) + offsetof(stream_block, framerateMax) == 444,
              "stream_params_reply layout");
// The last int of the sub block is at 252 + 240 = 492, so the block ends at 496, where subEnable
// starts.
static_assert(offsetof(stream_params_reply, sub) + offsetof(stream_block, iframeIntervalMax) == 492,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, subEnable) == 496, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, audioEnable) == 500, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, videoTypeEnable) == 504, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, ipc_type) == 508, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, mainStream) == 512, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, subStream) == 516, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, SupportSmartStream) == 520, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, SubSupportSmartStream) == 532,
              "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, mainGop) == 544, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, thirdGop) == 552, "stream_params_reply layout");
static_assert(offsetof(stream_params_reply, reserved) == 556, "stream_params_reply layout");

// The payload of REQ_SET_STREAM_PARAMS; every int of -1 keeps the camera's
// value. Its reply is a 64-bit mask of the channels done.
struct stream_params_req {
    // 64 characters and the NUL take 65 bytes; the other 3 keep the next int aligned at 68. The
    // reply gives its channels as bits and not as characters, so one form has to be converted
    // before the two are compared.
    char channels[68];       // 64 '0'/'1' characters and a NUL
    // Since -1 means keep, a zero-filled record is not a neutral one. To change just the main
    // frame rate to 15, set the other settings to -1 and mainFramerate to 15.
    int32_t transmitProtocol;
    int32_t syncTime;
    int32_t reserved0;
    int32_t videoTypeEnable;
    int32_t subEnable;
    int32_t fisheyeType;
    int32_t reserved1;
    // These seven ints have the order of videoType to bitrateCtrl in stream_block, and so have the
    // seven from subVideoType on.
    int32_t mainVideoType;
    int32_t mainWidth;
    int32_t mainHeight;
    int32_t mainFramerate;
    int32_t mainBitrate;
    int32_t mainIframeInterval;
    int32_t mainBitrateControl;
    int32_t SmartStream;
    int32_t SmartStreamLevel;
    int32_t recordtype;
    int32_t etframerate;
    int32_t etIframeinterval;
    int32_t etbitrate;
    int32_t reserved2;
    // The sub-stream group starts 56 bytes after the main one, at 152 against 96, because the
    // smart stream, recordtype and et fields lie in between.
    int32_t subVideoType;
    int32_t subWidth;
    int32_t subHeight;
    int32_t subFramerate;
    int32_t subBitrate;
    int32_t subIframeInterval;
    int32_t subBitrateControl;
    int32_t SubSmartStream;
    int32_t SubSmartStreamLevel;
    int32_t reserved3[4];
};

// 68 bytes of text and 34 ints give 68 + 136 = 204.
static_assert(sizeof(stream_params_req) == 204, "stream_params_req layout");
static_assert(offsetof(stream_params_req, transmitProtocol) == 68, "stream_params_req layout");
static_assert(offsetof(stream_params_req, syncTime) == 72, "stream_params_req layout");
static_assert(offsetof(stream_params_req, videoTypeEnable) == 80, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subEnable) == 84, "stream_params_req layout");
static_assert(offsetof(stream_params_req, fisheyeType) == 88, "stream_params_req layout");
static_assert(offsetof(stream_params_req, mainVideoType) == 96, "stream_params_req layout");
static_assert(offsetof(stream_params_req, mainWidth) == 100, "stream_params_req layout");
static_assert(offsetof(stream_params_req, mainFramerate) == 108, "stream_params_req layout");
static_assert(offsetof(stream_params_req, mainIframeInterval) == 116, "stream_params_req layout");
static_assert(offsetof(stream_params_req, mainBitrateControl) == 120, "stream_params_req layout");
static_assert(offsetof(stream_params_req, SmartStream) == 124, "stream_params_req layout");
static_assert(offsetof(stream_params_req, recordtype) == 132, "stream_params_req layout");
static_assert(offsetof(stream_params_req, etframerate) == 136, "stream_params_req layout");
static_assert(offsetof(stream_params_req, etbitrate) == 144, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subVideoType) == 152, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subWidth) == 156, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subFramerate) == 164, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subIframeInterval) == 172, "stream_params_req layout");
static_assert(offsetof(stream_params_req, subBitrateControl) == 176, "stream_params_req layout");
static_assert(offsetof(stream_params_req, SubSmartStream) == 180, "stream_params_req layout");
static_assert(offsetof(stream_params_req, reserved3) == 188, "stream_params_req layout");
