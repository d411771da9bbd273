// Identifiers of the station's dialog template, resources and controls,
// shared by its resource script, its window code and its window tests.
#pragma once

#define IDR_STATION_ICON 128
#define IDD_STATION 200

#define IDC_ST_COUNTS 2001
#define IDC_ST_FIRMWARE 2002
#define IDC_ST_BROWSE 2003
#define IDC_ST_FACTS 2004
#define IDC_ST_RESULTS 2005
#define IDC_ST_RESULTS_PICK 2006
#define IDC_ST_BAUD 2007
#define IDC_ST_ADDRESS 2008
#define IDC_ST_ADD 2009
#define IDC_ST_LIST 2010
#define IDC_ST_AUTO 2011
#define IDC_ST_START 2012
#define IDC_ST_STOP 2013

// Columns of the list view, one row per adapter.
#define ST_COLUMN_PORT 0
#define ST_COLUMN_USB 1
#define ST_COLUMN_BEFORE 2
#define ST_COLUMN_PROGRESS 3
#define ST_COLUMN_STATE 4
#define ST_COLUMN_DETAIL 5
#define ST_COLUMN_COUNT 6

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
