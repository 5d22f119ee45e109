// Numbers of the resources that are this program's own: its Help-menu
// dialogs and their controls, and the strings that only they use. Every
// other resource keeps the plain number that the program's code uses for
// it, written as that number in the scripts. Read by the resource compiler
// and by C++ code alike, so it holds #define lines only.
#ifndef EASELRY_RESOURCE_H
#define EASELRY_RESOURCE_H

// Dialog templates.
#define IDD_ABOUT 950
#define IDD_INTERNET_SERVICES 951
#define IDD_CHECK_VERSION 952
#define IDD_ICONS_ONLINE 953
#define IDD_LANGUAGE 954

// Controls of those dialogs.
#define IDC_ABOUT_ICON 1001
#define IDC_ABOUT_PRODUCT 1002
#define IDC_ABOUT_VERSION 1003
#define IDC_LANGUAGE_LIST 1011
#define IDC_ALERT_ICON 1012    // the system icon of an alert dialog
#define IDC_EDIT_AS_ICON 1013  // "Edit as Icon" of dialog 924
#define IDC_ALERT_TEXT 1014    // the message of alert dialog 917
#define IDC_ALERT_SILENCE 1015 // its "Do not show this message again."

// Strings (in strings.txt): the entry the Language dialog lists for the
// program's own texts.
#define IDS_LANGUAGE_BUILTIN 1669

// Bitmaps of the frame's controls (bitmaps.rc). The strips hold their
// images side by side, each of the size given, in the order the controls
// number them. They have a colour table (8 bits for IDB_TOOLBAR and
// IDB_TOOLS, 4 for the others), and magenta (255,0,255) is their key
// colour: it marks what is transparent, and every strip's top-left pixel
// holds it, so they can be loaded with LR_LOADTRANSPARENT or added to an
// image list with ImageList_AddMasked and RGB(255,0,255). They use none of
// the greys that LR_LOADMAP3DCOLORS maps.
#define IDB_TOOLBAR 100       // 13 images 18 x 17: New, Open, Save, Undo, Redo,
                              // Cut, Copy, Paste, Screen Capture, Set Hot Spot,
                              // two blank, Texture Grid
#define IDB_TOOLS 101         // 15 images 24 x 24: Selection Frame, Pencil,
                              // Straight Line, Brush, Flood, Color Eraser,
                              // Rectangle, Filled, Solid, Ellipse, Filled,
                              // Solid, Text, Color Selector, Color Locator
#define IDB_WINDOWS 102       // 3 images 16 x 16: palette, Paint Modifiers,
                              // preview
#define IDB_TRANSFORMS 103    // 7 images 16 x 16: Nudge Left, Right, Up, Down,
                              // Flip Horizontal, Flip Vertical, Rotate
#define IDB_FORMATS 104       // 2 images 18 x 16: New, Remove Image Format
#define IDB_PALETTE_MENU 105  // 1 image 12 x 12
#define IDB_PALETTE_SCREEN 108       // 2 images 13 x 13: Screen, Inverse
#define IDB_PALETTE_SCREEN_SMALL 109 // 2 images 9 x 9: Screen, Inverse
#define IDB_BLEND_ENDS 110           // 2 images 15 x 15: left end, right end
// The palette window's transparency cue, without a key colour:
#define IDB_PALETTE_CHECKER 111      // 9 x 9, 3-pixel squares, grey at the top left
// The flyouts' pictures, monochrome, black on white, without a key colour:
#define IDB_BRUSH_SHAPES 106  // 60 x 30: brush shapes 0-3 over 4-7, 15 x 15 cells
#define IDB_ERASER_SIZES 107  // 60 x 30: sizes 1-4 in 15 x 15 cells at y 8
// The texture tiles, monochrome checkers:
#define IDB_TEXTURE_SMALL 39   // 32 x 32, 4-pixel squares, black at the top left
#define IDB_TEXTURE_MEDIUM 40  // 32 x 32, 8-pixel squares, white at the top left
#define IDB_TEXTURE_LARGE 41   // 32 x 32, 16-pixel squares, black at the top left
#define IDB_TEXTURE_WELL 42    // 14 x 20, 4-pixel squares, black at the top left

#endif
