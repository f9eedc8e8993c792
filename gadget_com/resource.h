// Resource ids of Orbelle.dll.
#pragma once

#define IDS_PROJNAME 100
#define IDR_ORBELLE 101
#define IDR_KGENADAPT 102
#define IDB_STATEREFRESH 103
#define IDR_STATEREFRESH 104
