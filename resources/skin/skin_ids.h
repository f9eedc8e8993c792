/* Bitmap resource ids of the settings program's skin, one name each.
 * The size after each id is the picture's size in pixels; check_skin.py
 * compares it with the generated file. Magenta RGB(255, 0, 255) appears
 * only in pictures drawn through a mask and outside the window's shape;
 * pictures that are copied as they are carry the skin's own background
 * where they are not opaque. */
#ifndef QUILLON_SKIN_IDS_H
#define QUILLON_SKIN_IDS_H

/* Window */
#define IDB_BACKGROUND 129  /* 789 x 523, whole client area; magenta outside the rounded window shape */

/* Title buttons (BananaBtn, drawn on the caption strip) */
#define IDB_MINIMIZE_NORMAL  131  /* 32 x 18 */
#define IDB_MINIMIZE_HOVER   133  /* 32 x 18 */
#define IDB_MINIMIZE_PRESSED 134  /* 32 x 18 */
#define IDB_CLOSE_NORMAL     135  /* 32 x 18 */
#define IDB_CLOSE_HOVER      136  /* 32 x 18 */
#define IDB_CLOSE_PRESSED    137  /* 32 x 18 */

/* Slider (CBitmapSlider): channel drawn at its own size, thumb keyed on magenta */
#define IDB_SLIDER_CHANNEL 138  /* 231 x 23 */
#define IDB_SLIDER_THUMB   139  /* 16 x 23 */

/* OK, Cancel, Save (BananaBtn, text drawn by the button in white) */
#define IDB_OK_NORMAL      144  /* 116 x 30 */
#define IDB_OK_HOVER       178  /* 116 x 30 */
#define IDB_OK_PRESSED     140  /* 116 x 30 */
#define IDB_CANCEL_NORMAL  147  /* 116 x 30 */
#define IDB_CANCEL_HOVER   179  /* 116 x 30 */
#define IDB_CANCEL_PRESSED 145  /* 116 x 30 */
#define IDB_SAVE_NORMAL    149  /* 116 x 30 */
#define IDB_SAVE_HOVER     180  /* 116 x 30 */
#define IDB_SAVE_PRESSED   148  /* 116 x 30 */

/* Combo box face (CBitComboBox): left, right with the arrow, middle stretched; text white */
#define IDB_COMBO_LEFT   150  /* 6 x 22 */
#define IDB_COMBO_RIGHT  151  /* 22 x 22 */
#define IDB_COMBO_MIDDLE 152  /* 4 x 22 */

/* Drop-down list frame: left and right stretched to the list's height, one piece for top and bottom */
#define IDB_LISTFRAME_LEFT  153  /* 1 x 8 */
#define IDB_LISTFRAME_RIGHT 154  /* 1 x 8 */
#define IDB_LISTFRAME_EDGE  155  /* 8 x 1 */

/* Mode button 1, High Performance (BananaRadio): normal, step and Auto sets; step set = turbo picture */
#define IDB_MODE1_NORMAL        156  /* 155 x 156 */
#define IDB_MODE1_HOVER         158  /* 155 x 156 */
#define IDB_MODE1_PRESSED       157  /* 155 x 156 */
#define IDB_MODE1_SELECTED      170  /* 155 x 156 */
#define IDB_MODE1_STEP_NORMAL   197  /* 155 x 156 */
#define IDB_MODE1_STEP_HOVER    199  /* 155 x 156 */
#define IDB_MODE1_STEP_PRESSED  198  /* 155 x 156 */
#define IDB_MODE1_STEP_SELECTED 200  /* 155 x 156 */
#define IDB_MODE1_AUTO_NORMAL   213  /* 155 x 156 */
#define IDB_MODE1_AUTO_HOVER    215  /* 155 x 156 */
#define IDB_MODE1_AUTO_PRESSED  214  /* 155 x 156 */
#define IDB_MODE1_AUTO_SELECTED 216  /* 155 x 156 */

/* Mode button 2, Entertainment (BananaRadio): normal, step and Auto sets; step set = power-saving step */
#define IDB_MODE2_NORMAL        159  /* 155 x 156 */
#define IDB_MODE2_HOVER         161  /* 155 x 156 */
#define IDB_MODE2_PRESSED       160  /* 155 x 156 */
#define IDB_MODE2_SELECTED      171  /* 155 x 156 */
#define IDB_MODE2_STEP_NORMAL   209  /* 155 x 156 */
#define IDB_MODE2_STEP_HOVER    211  /* 155 x 156 */
#define IDB_MODE2_STEP_PRESSED  210  /* 155 x 156 */
#define IDB_MODE2_STEP_SELECTED 212  /* 155 x 156 */
#define IDB_MODE2_AUTO_NORMAL   217  /* 155 x 156 */
#define IDB_MODE2_AUTO_HOVER    219  /* 155 x 156 */
#define IDB_MODE2_AUTO_PRESSED  218  /* 155 x 156 */
#define IDB_MODE2_AUTO_SELECTED 220  /* 155 x 156 */

/* Mode button 3, Quiet Office (BananaRadio): normal, step and Auto sets; step set = power-saving step */
#define IDB_MODE3_NORMAL        162  /* 155 x 156 */
#define IDB_MODE3_HOVER         164  /* 155 x 156 */
#define IDB_MODE3_PRESSED       163  /* 155 x 156 */
#define IDB_MODE3_SELECTED      172  /* 155 x 156 */
#define IDB_MODE3_STEP_NORMAL   201  /* 155 x 156 */
#define IDB_MODE3_STEP_HOVER    203  /* 155 x 156 */
#define IDB_MODE3_STEP_PRESSED  202  /* 155 x 156 */
#define IDB_MODE3_STEP_SELECTED 204  /* 155 x 156 */
#define IDB_MODE3_AUTO_NORMAL   221  /* 155 x 156 */
#define IDB_MODE3_AUTO_HOVER    223  /* 155 x 156 */
#define IDB_MODE3_AUTO_PRESSED  222  /* 155 x 156 */
#define IDB_MODE3_AUTO_SELECTED 224  /* 155 x 156 */

/* Mode button 4, Battery Saving (BananaRadio): normal, step and Auto sets; step set = power-saving step */
#define IDB_MODE4_NORMAL        165  /* 155 x 156 */
#define IDB_MODE4_HOVER         167  /* 155 x 156 */
#define IDB_MODE4_PRESSED       166  /* 155 x 156 */
#define IDB_MODE4_SELECTED      173  /* 155 x 156 */
#define IDB_MODE4_STEP_NORMAL   205  /* 155 x 156 */
#define IDB_MODE4_STEP_HOVER    207  /* 155 x 156 */
#define IDB_MODE4_STEP_PRESSED  206  /* 155 x 156 */
#define IDB_MODE4_STEP_SELECTED 208  /* 155 x 156 */
#define IDB_MODE4_AUTO_NORMAL   225  /* 155 x 156 */
#define IDB_MODE4_AUTO_HOVER    227  /* 155 x 156 */
#define IDB_MODE4_AUTO_PRESSED  226  /* 155 x 156 */
#define IDB_MODE4_AUTO_SELECTED 228  /* 155 x 156 */

/* Page buttons "On Battery" / "Plugged In" (BananaRadioEx, keyed on magenta, drawn at x 1) */
#define IDB_PAGE_NORMAL   174  /* 18 x 18 */
#define IDB_PAGE_SELECTED 175  /* 18 x 18 */
#define IDB_PAGE_HOVER    176  /* 18 x 18 */

/* Battery gauge: level picture by percent, frame, fill stretched to percent x 127 / 100 */
#define IDB_BATTERY_HIGH   182  /* 26 x 16, above 65 % */
#define IDB_BATTERY_MEDIUM 183  /* 26 x 16, 33 to 65 % */
#define IDB_BATTERY_LOW    184  /* 26 x 16, 10 to 32 % */
#define IDB_BATTERY_EMPTY  185  /* 26 x 16, 0 to 9 % */
#define IDB_BATTERY_FRAME  186  /* 134 x 16 */
#define IDB_BATTERY_FILL   187  /* 1 x 8 */

/* Bullet left of the row labels */
#define IDB_BULLET 188  /* 4 x 4 */

/* Device list (CMyCheckListbox) ticks, on the list's RGB(191, 209, 229) rows */
#define IDB_CHECK_TICKED 192  /* 16 x 16 */
#define IDB_CHECK_CLEAR  193  /* 16 x 16 */

/* "Enable All" and "Disable All" (BananaBtn, both use this set; text white) */
#define IDB_ALL_NORMAL  195  /* 105 x 20 */
#define IDB_ALL_HOVER   196  /* 105 x 20 */
#define IDB_ALL_PRESSED 194  /* 105 x 20 */

/* Zenthra switch faces (BananaBtn; text white, centred) */
#define IDB_ZENTHRA_ON_NORMAL   233  /* 113 x 21 */
#define IDB_ZENTHRA_ON_HOVER    232  /* 113 x 21 */
#define IDB_ZENTHRA_ON_PRESSED  234  /* 113 x 21 */
#define IDB_ZENTHRA_OFF_NORMAL  229  /* 113 x 21 */
#define IDB_ZENTHRA_OFF_HOVER   231  /* 113 x 21 */
#define IDB_ZENTHRA_OFF_PRESSED 230  /* 113 x 21 */

/* Ostrel switch faces (BananaBtn; text white, centred) */
#define IDB_OSTREL_ON_NORMAL   236  /* 113 x 21 */
#define IDB_OSTREL_ON_HOVER    235  /* 113 x 21 */
#define IDB_OSTREL_ON_PRESSED  237  /* 113 x 21 */
#define IDB_OSTREL_OFF_NORMAL  240  /* 113 x 21 */
#define IDB_OSTREL_OFF_HOVER   239  /* 113 x 21 */
#define IDB_OSTREL_OFF_PRESSED 238  /* 113 x 21 */

/* "Advanced settings" button 1044 (BananaBtn without text; its label sits right of the icon) */
#define IDB_ADVANCED_NORMAL  141  /* 220 x 20 */
#define IDB_ADVANCED_HOVER   142  /* 220 x 20 */
#define IDB_ADVANCED_PRESSED 143  /* 220 x 20 */

#endif
