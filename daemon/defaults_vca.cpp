// The cameras' analytics detection settings, as a 1920 x 1080 picture of
// each channel has them: a region across the middle, a line across the
// picture, two people-counting lines, the general settings with one small
// and one large object box; both second forms alike. Every set and the
// people-count reset are taken (result 0).
#include "daemon_defaults.h"
#include "req_codes.h"
#include "vca_records.h"

#include <cstdio>
#include <cstring>

// Answers the reads of the analytics settings with sample records and confirms the changes. Each
// read handler zeroes its record, puts the requested channel in it and fills in the sample, so the
// channel is the only part that varies between requests. Two coordinate scales are in use: lines
// and object sizes refer to this frame of 1920 x 1080, whereas regions are text lists on the
// browser's smaller canvas. The table at the end lets several request codes share a handler where
// their records have the same form.
static const int vca_frame_width = 1920;
static const int vca_frame_height = 1080;

// A rectangle of the canvas's middle, as the browser draws one.
static void fill_region(char (&polygon_x)[VCA_POLYGON_TEXT], char (&polygon_y)[VCA_POLYGON_TEXT])
{
    // The n-th numbers of both lists make one corner: (115,65), (345,65), (345,195), (115,195).
    // The parameters are references to arrays, so sizeof gives the full text length; plain
    // pointers would give the pointer's size.
    snprintf(polygon_x, sizeof polygon_x, "%s", "115,345,345,115");
    snprintf(polygon_y, sizeof polygon_y, "%s", "65,65,195,195");
}

// Serves six of the read codes in the table, so a value changed here changes entrance, exit,
// motion, tamper, loitering and human alike.
static void on_get_event(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_event_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.sensitivity = 50;
    r.time = 10;
    r.size = 1;
    r.tracks = 1;
    r.ignore_time = 2;
    fill_region(r.polygonX, r.polygonY);
    // Writes the character '0', not a zero byte, for each of 64 channels, so none is marked; this
    // must come after the memset that clears the record.
    memset(r.copyChn, '0', 64);
    daemon_put(replies, req, r);
}

static void on_get_leftremove(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_leftremove_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.sensitivity = 50;
    r.min_time = 30;
    fill_region(r.polygonX, r.polygonY);
    memset(r.copyChn, '0', 64);
    daemon_put(replies, req, r);
}

static void on_get_line(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_line_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.width = vca_frame_width;
    r.height = vca_frame_height;
    // A level line at half the height (1080 / 2 = 540), from a quarter of the width (480) to three
    // quarters (1440). The other lines stay zero.
    r.line[0] = vca_line{480, 540, 1440, 540, 0, {}};
    memset(r.copyChn, '0', 64);
    daemon_put(replies, req, r);
}

static void on_get_people(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_people_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.width = vca_frame_width;
    r.height = vca_frame_height;
    r.osdFontSize = 1;
    r.sensitivity = 50;
    // Must agree with the number of lines the loop fills.
    r.lineNum = 2;
    for (int i = 0; i < 2; ++i) {
        vca_people_line &line = r.line[i];
        line.lineEnable = 1;
        line.showCntEnable = 1;
        line.direction = static_cast<uint8_t>(i);
        line.x1 = 480;
        // Gives y = 360 for the first line and 720 for the second, at one and two thirds of the
        // frame's height; y2 copies y1, so both are level.
        line.y1 = 360 + 360 * i;
        line.x2 = 1440;
        line.y2 = line.y1;
    }
    memset(r.copyChn, '0', 64);
    daemon_put(replies, req, r);
}

static void on_get_settings(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_settings_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.vcaType = 1;
    r.fps = 10;
    r.width = vca_frame_width;
    r.height = vca_frame_height;
    // Object boxes range from 40 x 40 up to the whole frame.
    r.minWidth = 40;
    r.minHeight = 40;
    r.maxWidth = vca_frame_width;
    r.maxHeight = vca_frame_height;
    daemon_put(replies, req, r);
}

static void on_get_line2(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_line2_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.sensitivity = 50;
    r.width = vca_frame_width;
    r.height = vca_frame_height;
    // The same line as on_get_line reports, here with its own enable flag, which the memset would
    // otherwise leave at 0.
    r.line[0].enable = 1;
    r.line[0].x1 = 480;
    r.line[0].y1 = 540;
    r.line[0].x2 = 1440;
    r.line[0].y2 = 540;
    memset(r.copyChn, '0', 64);
    r.lineType = 1;
    daemon_put(replies, req, r);
}

static void on_get_settings2(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    vca_settings2_req r;
    memset(&r, 0, sizeof r);
    r.chnid = daemon_request_channel(req);
    r.fps = 10;
    r.width = vca_frame_width;
    r.height = vca_frame_height;
    // Only the first slot of each size array is filled, with the same limits as on_get_settings;
    // the other slots stay 0.
    r.minWidth[0] = 40;
    r.minHeight[0] = 40;
    r.maxWidth[0] = vca_frame_width;
    r.maxHeight[0] = vca_frame_height;
    memset(r.copyChn, '0', 64);
    daemon_put(replies, req, r);
}

// Each code read here has its set counterpart further down; the people-count reset has no read of
// its own.
static const daemon_default vca_defaults[] = {
    {REQ_GET_VCA_REGION_ENTRANCE, on_get_event},
    {REQ_GET_VCA_REGION_EXIT, on_get_event},
    {REQ_GET_VCA_MOTION, on_get_event},
    {REQ_GET_VCA_TAMPER, on_get_event},
    {REQ_GET_VCA_LINE, on_get_line},
    {REQ_GET_VCA_LOITERING, on_get_event},
    {REQ_GET_VCA_HUMAN, on_get_event},
    {REQ_GET_VCA_PEOPLE, on_get_people},
    {REQ_GET_VCA_SETTINGS, on_get_settings},
    {REQ_GET_VCA_LEFTREMOVE, on_get_leftremove},
    {REQ_GET_VCA_LINE2, on_get_line2},
    {REQ_GET_VCA_SETTINGS2, on_get_settings2},
    {REQ_SET_VCA_REGION_ENTRANCE, daemon_confirm},
    {REQ_SET_VCA_REGION_EXIT, daemon_confirm},
    {REQ_SET_VCA_MOTION, daemon_confirm},
    {REQ_SET_VCA_TAMPER, daemon_confirm},
    {REQ_SET_VCA_LINE, daemon_confirm},
    {REQ_SET_VCA_LOITERING, daemon_confirm},
    {REQ_SET_VCA_HUMAN, daemon_confirm},
    {REQ_SET_VCA_PEOPLE, daemon_confirm},
    {REQ_SET_VCA_SETTINGS, daemon_confirm},
    {REQ_CLEAR_VCA_PEOPLE_COUNT, daemon_confirm},
    {REQ_SET_VCA_LEFTREMOVE, daemon_confirm},
    {REQ_SET_VCA_LINE2, daemon_confirm},
    {REQ_SET_VCA_SETTINGS2, daemon_confirm},
};

COREDAEMON_DEFAULTS(vca, vca_defaults)
