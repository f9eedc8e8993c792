"""Where the settings dialog puts its controls and the skin's colours.

The background is drawn around these rectangles, and every picture that a
control copies without a mask is drawn on the piece of background it
covers, so both must agree with the dialog template's layout. Rectangles
are (x, y, width, height) in client pixels.
"""

WINDOW = (789, 523)
CORNER = 12             # radius of the window's rounded shape
CAPTION_H = 36          # the strip that drags the window
HERO_BOTTOM = 236       # the dark area of the caption, battery line and modes ends here

TITLE_BUTTONS = {'minimize': (710, 0, 32, 18), 'close': (742, 0, 32, 18)}
BATTERY_LINE = (200, 46, 400, 20)
BATTERY_LEVEL = (605, 48, 26, 16)
BATTERY_FRAME = (631, 48, 134, 16)
BATTERY_FILL = (634, 50, 127, 8)
MODE_BUTTONS = {1: (47, 62, 155, 156), 2: (226, 62, 155, 156),
                3: (407, 62, 155, 156), 4: (587, 62, 155, 156)}
PAGE_BUTTONS = {'battery': (20, 247, 220, 20), 'mains': (240, 247, 220, 20)}
ADVANCED_BUTTON = (550, 247, 220, 20)
PAGE_ROW = (14, 242, 504, 30)        # the strip behind the two page buttons
ADVANCED_ROW = (524, 242, 251, 30)   # the strip behind the advanced-settings button

# The three groups: device power (left), processor (middle), miscellaneous (right).
GROUPS = [(14, 274, 250, 210), (270, 274, 248, 210), (524, 274, 251, 210)]
GROUP_HEADER_H = 27
GROUP_TITLES = [(28, 280, 235, 24), (280, 280, 235, 24), (535, 280, 235, 24)]

DEVICE_LIST = (35, 320, 221, 80)
ALL_BUTTONS = {'enable': (40, 423, 105, 20), 'disable': (150, 423, 105, 20)}
STEP_LIST = (30, 455, 226, 22)
SWITCHES = {'zenthra': (100, 493, 113, 21), 'ostrel': (192, 493, 113, 21)}
COMBOS = [(284, 320, 226, 22), (538, 320, 106, 22), (658, 320, 106, 22), (538, 365, 106, 22),
          (658, 365, 106, 22), (538, 455, 106, 22), (658, 455, 106, 22), STEP_LIST]
SLIDERS = [(279, 365, 231, 23), (279, 410, 231, 23), (533, 410, 231, 23)]
DIALOG_BUTTONS = {'ok': (424, 493, 116, 30), 'cancel': (544, 493, 116, 30), 'save': (664, 493, 116, 30)}

# Row labels with their bullets (for the preview only; the dialog places them).
LABELS = [(37, 305, 'Enable/Disable device'), (37, 440, 'Turbo mode'),
          (284, 305, 'Kindlemark processor control'), (284, 350, 'Maximum processor state'),
          (284, 395, 'Minimum processor state'), (538, 305, 'Sleep after'), (658, 305, 'Hibernate after'),
          (538, 350, 'Turn off HDD'), (658, 350, 'Turn off display'),
          (538, 395, 'Adjust display brightness'), (538, 440, 'Hide Desktop Icons'),
          (658, 440, 'Presentation Mode')]

MAGENTA = (255, 0, 255)

# Colours fixed by the dialog (given there as COLORREF 0x00BBGGRR).
LIST_SELECTED_BG = (0x38, 0x3E, 0x4C)
LIST_NORMAL_BG = (0x85, 0x8E, 0x9D)
ROW_LABEL = (0x13, 0x1A, 0x29)
GROUP_TITLE = (0x38, 0x3E, 0x4C)
CHECK_ROW = (191, 209, 229)

# The skin's own palette.
CAPTION = (27, 34, 47)
HERO_TOP = (36, 45, 62)
HERO_BOTTOM_COLOUR = (47, 58, 78)
OUTLINE = (22, 28, 39)
BODY = (222, 227, 235)
PANEL = (246, 248, 251)
PANEL_HEADER = (233, 237, 243)
PANEL_BORDER = (198, 206, 218)
SLATE = (82, 95, 117)
BLUE = (44, 110, 190)
RED = (206, 62, 56)
SWITCH_OFF = (118, 129, 148)

# Mode accents: orange for speed, violet for media, sky for quiet, green for saving.
MODE_ACCENT = {1: (234, 126, 42), 2: (134, 110, 226), 3: (42, 154, 200), 4: (54, 168, 96)}
# Performance level shown by the bars under each emblem.
MODE_LEVEL = {1: 4, 2: 3, 3: 2, 4: 1}
TURBO = (222, 74, 38)
SAVING = (40, 150, 78)
ZENTHRA_ON = (222, 112, 34)
OSTREL_ON = (46, 156, 86)
