// Identifiers shared by the resource script and the code. Plain #defines:
// the resource compiler reads this file too.
#pragma once

// The settings dialog TFRMMAIN. bOK is IDOK so that Enter with no button
// focused clicks it.
#define IDC_BUTTON1 101
#define IDC_GROUPBOX1 102
#define IDC_CHBONTOP 103
#define IDC_CHBSTARTUP 104
#define IDC_LABEL1 105
#define IDC_SEDFLY 106
#define IDC_SEDFLY_ARROWS 107
#define IDC_LBHOMEPAGE 108

// The context menu POPUPMENU.
#define IDM_SETTINGS1 201
#define IDM_PMIADD 202
#define IDM_ADD5FLIES1 203
#define IDM_CLOSEALLFLIES1 204
#define IDM_PMIABOUT 205
#define IDM_PMIEXIT 206
