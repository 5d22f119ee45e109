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

// Strings (in strings.txt): the entry the Language dialog lists for the
// program's own texts.
#define IDS_LANGUAGE_BUILTIN 1669

#endif
