// Identifiers of the dialog templates, resources and controls, shared by the
// resource script and the window code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_UPDATER 102
#define IDR_MAINFRAME 128
#define IDD_SERIAL_PANEL_BT 129
#define IDD_SERIAL_PANEL_USB 130
#define IDD_NETWORK_PANEL 131

// Main window
#define IDC_RADIO_BT 1000
#define IDC_RADIO_USB 1001
#define IDC_RADIO_WIFI 1002
#define IDC_COMM_PORT_BOX 1003
#define IDC_FIRMWARE_PATH 1004
#define IDC_BROWSE 1005
#define IDC_UPDATE 1006
#define IDC_OUTPUT 1007
#define IDC_CLEAR 1008
#define IDC_READ 1009
#define IDC_PROGRESS 1013

// Serial panels
#define IDC_PORT_LIST 1009
#define IDC_REFRESH 1010
#define IDC_BAUD_LIST 1011

// Network panel
#define IDC_IP_ADDRESS 1011
#define IDC_IP_PORT 1012

// System-menu entry of the About box: below 0xF000, so it is not taken for
// one of the system's own commands.
#define IDM_ABOUTBOX 0x0010

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
