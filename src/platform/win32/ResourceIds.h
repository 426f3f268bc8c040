// Identifiers shared by the resource script and the code. Plain #defines:
// the resource compiler reads this file too.
#pragma once

// The settings dialog TFRMMAIN. okButton is IDOK so that Enter with no button
// focused clicks it.
#define IDC_ADD_BUTTON 101
#define IDC_SETTINGS_GROUP 102
#define IDC_ON_TOP 103
#define IDC_STARTUP 104
#define IDC_COUNT_LABEL 105
#define IDC_COUNT_BOX 106
#define IDC_COUNT_ARROWS 107
#define IDC_HOME_PAGE_LINK 108

// The context menu POPUPMENU.
#define IDM_SETTINGS 201
#define IDM_ADD 202
#define IDM_ADD_FIVE 203
#define IDM_CLOSE_ALL 204
#define IDM_ABOUT 205
#define IDM_EXIT 206
