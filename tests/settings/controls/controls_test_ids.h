/* The test dialog: the settings program's control ids where it has them. */
#pragma once

#define IDD_CONTROLS_TEST 200

#define IDC_SAVE 1000
#define IDC_MODE1 1001
#define IDC_MODE2 1002
#define IDC_MODE3 1003
#define IDC_MODE4 1004
#define IDC_PAGE_BATTERY 1005
#define IDC_PAGE_PLUGGED 1006
#define IDC_MAX_STATE 1009
#define IDC_SLEEP_AFTER 1011
#define IDC_BATTERY_LINE 1022
#define IDC_GROUP_TITLE 1023
#define IDC_CLOSE 1040
#define IDC_PLUGGED_LABEL 1046
#define IDC_BATTERY_LABEL 1047
#define IDC_DEVICES 9999
