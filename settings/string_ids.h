// String ids of the settings program's own texts; the language modules carry
// the same ids. The texts it shares with the agent (feature names, Zenthra and
// Ostrel boxes) keep their ids in shared/string_ids.h, included here so the
// program finds every id it loads in one header. Usable from C++ and from
// resource scripts.
#pragma once

#include "../shared/string_ids.h"

/* Time-out list entries, in list order. */
#define IDS_TIME_1_MINUTE 131
#define IDS_TIME_2_MINUTES 132
#define IDS_TIME_3_MINUTES 133
#define IDS_TIME_5_MINUTES 134
#define IDS_TIME_10_MINUTES 135
#define IDS_TIME_15_MINUTES 136
#define IDS_TIME_20_MINUTES 137
#define IDS_TIME_25_MINUTES 138
#define IDS_TIME_30_MINUTES 139
#define IDS_TIME_45_MINUTES 140
#define IDS_TIME_1_HOUR 141
#define IDS_TIME_2_HOURS 142
#define IDS_TIME_3_HOURS 143
#define IDS_TIME_4_HOURS 144
#define IDS_TIME_5_HOURS 145
#define IDS_TIME_NEVER 146

/* Battery line pieces. */
#define IDS_BATTERY_FULLY_CHARGED 147
#define IDS_BATTERY_CHARGING 148
#define IDS_BATTERY_REMAINING 149
#define IDS_BATTERY_HOURS 150
#define IDS_BATTERY_MINUTES 151

/* Processor control list entries. */
#define IDS_CPU_MAX_PERFORMANCE 152
#define IDS_CPU_MODERATE_SAVING 153   /* ends with a blank */
#define IDS_CPU_MAX_SAVING 154

/* Button and lid action entries. */
#define IDS_ACTION_DO_NOTHING 155
#define IDS_ACTION_SLEEP 156
#define IDS_ACTION_HIBERNATE 157
#define IDS_ACTION_SHUT_DOWN 158

#define IDS_YES 159
#define IDS_NO 160

/* Power-source pages. */
#define IDS_PAGE_ON_BATTERY 161
#define IDS_PAGE_PLUGGED_IN 162

/* Row labels and group titles. */
#define IDS_LABEL_PROCESSOR_CONTROL 163
#define IDS_LABEL_MAX_PROCESSOR_STATE 164
#define IDS_LABEL_MIN_PROCESSOR_STATE 165
#define IDS_LABEL_LID_SWITCH 166
#define IDS_LABEL_POWER_BUTTON 167
#define IDS_LABEL_SLEEP_BUTTON 168
#define IDS_LABEL_START_MENU_BUTTON 169
#define IDS_LABEL_WAKE_PASSWORD 170
#define IDS_LABEL_SLEEP_AFTER 171
#define IDS_LABEL_HIBERNATE_AFTER 172
#define IDS_LABEL_TURN_OFF_HDD 173
#define IDS_LABEL_TURN_OFF_DISPLAY 174
#define IDS_LABEL_BRIGHTNESS 175
#define IDS_GROUP_PROCESSOR 176
#define IDS_GROUP_BUTTONS_AND_LID 177
#define IDS_GROUP_MISCELLANEOUS 178

/* Dialog buttons. */
#define IDS_BUTTON_OK 179
#define IDS_BUTTON_CANCEL 180
#define IDS_BUTTON_SAVE 181

#define IDS_BATTERY_AC_ONLINE 191
#define IDS_BATTERY_NOT_CHARGING 203
#define IDS_BUTTON_ADVANCED_SETTINGS 217

/* Step lists and the Zenthra switch. */
#define IDS_LABEL_TURBO_MODE 230
#define IDS_OC_OFF 231
#define IDS_OC_TURBO 232
#define IDS_OC_EXTREME_TURBO 233
#define IDS_DC_OFF 234
#define IDS_DC_POWER_SAVING 235
#define IDS_DC_EXTREME_POWER_SAVING 236
#define IDS_LABEL_POWER_SAVING_MODE 237

/* Device list. */
#define IDS_LABEL_DEVICES 238
#define IDS_BUTTON_ENABLE_ALL 239
#define IDS_DEVICE_FIRST 240          /* device id d is named by 240 + d */
#define IDS_DEVICE_USB_CARD_READER 240
#define IDS_DEVICE_GPS 241
#define IDS_DEVICE_USB_MASS_STORAGE 242
#define IDS_DEVICE_MULTIMEDIA_CARD_READER 243
#define IDS_DEVICE_CAMERA 244
#define IDS_DEVICE_ODD 245
#define IDS_DEVICE_FINGERPRINT 246
#define IDS_DEVICE_TV_TUNER 247
#define IDS_DEVICE_BLUETOOTH 248
#define IDS_DEVICE_3G 249
#define IDS_DEVICE_WIRELESS 250
#define IDS_DEVICE_WIMAX 251
#define IDS_BUTTON_DISABLE_ALL 252
#define IDS_GROUP_DEVICES 253

#define IDS_STEP_AUTO 254             /* "Auto" entry of both step lists */

/* Ostrel boxes for the restarting and shutting-down types. */
#define IDS_OSTREL_RESTART 270
#define IDS_OSTREL_OFF_RESTART 271
