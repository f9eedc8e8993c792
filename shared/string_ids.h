// String ids of the agent's string table; the language modules carry the
// same ids. Usable from C++ and from resource scripts.
#pragma once

#define IDS_AGENT_NAME 103        /* "Cellwarden": mutex name and window title */
#define IDS_PRODUCT_NAME 104      /* context-menu item name */
#define IDS_SCHEME_MODE1 105
#define IDS_SCHEME_MODE2 106
#define IDS_SCHEME_MODE4 107      /* not in mode order: 107 names mode 4 */
#define IDS_SCHEME_MODE3 108
#define IDS_AGENT_CLASS 109       /* "CELLWARDEN": window class */
#define IDS_MODE_NAME1 110
#define IDS_MODE_NAME2 111
#define IDS_MODE_NAME4 112
#define IDS_MODE_NAME3 113
#define IDS_FEATURE_BATTERY_DESKTOP 218
#define IDS_FEATURE_DEACTIVATE_SIDEBAR 219
#define IDS_FEATURE_PRESENTATION 220
#define IDS_FEATURE_HIDE_ICONS 221
#define IDS_FEATURE_DPST 222
#define IDS_FEATURE_QUIET 223
#define IDS_FEATURE_COLOR_DEPTH 224
#define IDS_BALLOON_INTRO 225
#define IDS_FEATURE_HIDE_TASKBAR 226
#define IDS_FEATURE_WALLPAPER 227
#define IDS_BALLOON_RESTORE 228
#define IDS_FEATURE_DEVICES 229
#define IDS_ZENTHRA_RESTART 256
#define IDS_VGA_HIGH_PERFORMANCE 258
#define IDS_VGA_AUTO_DETECT 259
#define IDS_VGA_POWER_SAVING 260
#define IDS_VGA_BLINK 261
#define IDS_VGA_CONFIRM 262
#define IDS_DONT_SHOW_AGAIN 263
#define IDS_ZENTHRA_WAIT 264
#define IDS_HIDE_GADGET 265
#define IDS_ZENTHRA_OFF_RESTART 266
#define IDS_ZENTHRA_OFF_WAIT 267
#define IDS_OSTREL_WAIT 268
#define IDS_OSTREL_OFF_WAIT 269
