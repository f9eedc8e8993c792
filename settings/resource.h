/* Resource ids of Quillon, named once here. The skin's bitmaps are named in
 * resources/skin/skin_ids.h and the strings in string_ids.h; this header
 * brings them in so the program finds every id in one place. Usable from
 * C++ and from resource scripts. */
#pragma once

#include "string_ids.h"
#include "skin_ids.h"

#define IDD_QUILLON 102
#define IDI_QUILLON 107

/* Title buttons and the battery line. */
#define IDC_MINIMIZE 1039
#define IDC_CLOSE 1040
#define IDC_BATTERY_LINE 1022

/* Mode buttons 1 to 4, page buttons and the power options. */
#define IDC_MODE1 1001
#define IDC_MODE2 1002
#define IDC_MODE3 1003
#define IDC_MODE4 1004
#define IDC_PAGE_BATTERY 1005
#define IDC_PAGE_MAINS 1006
#define IDC_ADVANCED 1044
#define IDC_LABEL_PAGE_BATTERY 1047
#define IDC_LABEL_PAGE_MAINS 1046
#define IDC_LABEL_ADVANCED 1061

/* Group titles. */
#define IDC_GROUP_DEVICES 1092
#define IDC_GROUP_PROCESSOR 1023
#define IDC_GROUP_MISCELLANEOUS 1025
#define IDC_GROUP_BUTTONS_AND_LID 1024

/* Device list. */
#define IDC_DEVICE_LIST 9999
#define IDC_ENABLE_ALL 1103
#define IDC_DISABLE_ALL 1102
#define IDC_LABEL_DEVICES 1101
#define IDC_DEVICE_ROW_FIRST 1068 /* six fixed rows of three controls, 1068 to 1085, always hidden */
#define IDC_DEVICE_ROW_LAST 1085
#define IDC_PROGRESS 1021

/* Step lists and switches. */
#define IDC_OC_LIST 1093
#define IDC_DC_LIST 1098
#define IDC_LABEL_OC_LIST 1095
#define IDC_LABEL_DC_LIST 1097
#define IDC_ZENTHRA 1104
#define IDC_OSTREL 1106
#define IDC_LABEL_ZENTHRA 1105
#define IDC_LABEL_OSTREL 1107

/* Processor rows. */
#define IDC_CPU_CONTROL 1008
#define IDC_MAX_CPU 1009
#define IDC_MIN_CPU 1010
#define IDC_LABEL_CPU_CONTROL 1026
#define IDC_LABEL_MAX_CPU 1027
#define IDC_LABEL_MIN_CPU 1028

/* Time lists and brightness. */
#define IDC_SLEEP_AFTER 1011
#define IDC_HIBERNATE_AFTER 1012
#define IDC_HDD_OFF 1013
#define IDC_DISPLAY_OFF 1014
#define IDC_BRIGHTNESS 1015
#define IDC_LABEL_SLEEP_AFTER 1034
#define IDC_LABEL_HIBERNATE_AFTER 1035
#define IDC_LABEL_HDD_OFF 1036
#define IDC_LABEL_DISPLAY_OFF 1037
#define IDC_LABEL_BRIGHTNESS 1038

/* Custom rows: left Battery Saving Desktop / Hide Desktop Icons, right
 * Deactivate Sidebar / Presentation Mode. */
#define IDC_BATTERY_DESKTOP 1064
#define IDC_HIDE_ICONS 1088
#define IDC_HIDE_SIDEBAR 1067
#define IDC_PRESENTATION 1091
#define IDC_LABEL_BATTERY_DESKTOP 1063
#define IDC_LABEL_HIDE_ICONS 1087
#define IDC_LABEL_HIDE_SIDEBAR 1066
#define IDC_LABEL_PRESENTATION 1090

/* Button and lid lists, always hidden. */
#define IDC_LID_SWITCH 1016
#define IDC_POWER_BUTTON 1017
#define IDC_SLEEP_BUTTON 1018
#define IDC_START_MENU_BUTTON 1019
#define IDC_WAKE_PASSWORD 1020
#define IDC_LABEL_LID_SWITCH 1029
#define IDC_LABEL_POWER_BUTTON 1030
#define IDC_LABEL_SLEEP_BUTTON 1031
#define IDC_LABEL_START_MENU_BUTTON 1032
#define IDC_LABEL_WAKE_PASSWORD 1033

/* OK (IDOK 1), Cancel (IDCANCEL 2) and Save. */
#define IDC_SAVE 1000
