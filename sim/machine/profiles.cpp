// The named machines a test or a person can reset the notebook to. The
// default profile lists every value; the others list what differs.
#include "machine_profile.h"

#include "firmware_values.h"

namespace sim {

const std::vector<ProfileValue>& DefaultProfileValues() {
  static const std::vector<ProfileValue> values = {
      // Windows 7 Home Premium SP1, English user interface.
      {L"Windows", L"MajorVersion", 6, nullptr},
      {L"Windows", L"MinorVersion", 1, nullptr},
      {L"Windows", L"BuildNumber", 7601, nullptr},
      {L"Windows", L"ServicePack", 1, nullptr},
      {L"Windows", L"ProductType", PRODUCT_HOME_PREMIUM, nullptr},
      {L"Windows", L"UILanguage", 0x0409, nullptr},
      // On mains with a full battery.
      {L"Power", L"AcLineStatus", 1, nullptr},
      {L"Power", L"BatteryPresent", 1, nullptr},
      {L"Power", L"BatteryPercent", 100, nullptr},
      // 15.6" panel.
      {L"Display", L"Width", 1366, nullptr},
      {L"Display", L"Height", 768, nullptr},
      {L"Display", L"BitsPerPel", 32, nullptr},
      {L"Display", L"Frequency", 60, nullptr},
      {L"Display", L"Brightness", 100, nullptr},
      // What the panel offers: every resolution in every depth.
      {L"Display", L"Resolutions", 0, L"800x600 1024x600 1024x768 1280x720 1280x768 1360x768 1366x768"},
      {L"Display", L"ColorDepths", 0, L"8 16 32"},
      {L"Display", L"Adapter", 0, L"Intel(R) HD Graphics"},
      {L"Display", L"Monitor", 0, L"Generic PnP Monitor"},
      {L"Taskbar", L"AutoHide", 0, nullptr},
      {L"Taskbar", L"AlwaysOnTop", 1, nullptr},
      // Sleep states the firmware offers.
      {L"Sleep", L"S1Supported", 1, nullptr},
      {L"Sleep", L"S3Supported", 1, nullptr},
      {L"Sleep", L"HibernateSupported", 1, nullptr},
      // Windows' administrator power policy as installed: sleep states S1
      // (2) to hibernate (5), no limits on the display and disk time-outs.
      {L"AdminPowerPolicy", L"MinSleep", PowerSystemSleeping1, nullptr},
      {L"AdminPowerPolicy", L"MaxSleep", PowerSystemHibernate, nullptr},
      {L"AdminPowerPolicy", L"MinVideoTimeout", 0, nullptr},
      {L"AdminPowerPolicy", L"MaxVideoTimeout", 0xFFFFFFFF, nullptr},
      {L"AdminPowerPolicy", L"MinSpindownTimeout", 0, nullptr},
      {L"AdminPowerPolicy", L"MaxSpindownTimeout", 0xFFFFFFFF, nullptr},
      // The one interactive user is logged on at the console.
      {L"Session", L"UserLoggedOn", 1, nullptr},
      // Firmware: KRVACPI driver and generic-function service present,
      // two OC and two DC steps that change at once, nothing failing.
      {SIM_FW_SECTION, SIM_FW_DRIVER_PRESENT, 1, nullptr},
      {SIM_FW_SECTION, SIM_FW_SERVICE_PRESENT, 1, nullptr},
      {SIM_FW_SECTION, SIM_FW_PSTC_SUPPORTED, 1, nullptr},
      {SIM_FW_SECTION, SIM_FW_PSTC_BATTERY_LEVELS, 4, nullptr},
      {SIM_FW_SECTION, SIM_FW_PSTC_MAINS_LEVELS, 6, nullptr},
      {SIM_FW_SECTION, SIM_FW_PSTC_LIMIT_ERROR, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_ASOB_RESULT, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_QUIET_SUPPORTED, 1, nullptr},
      {SIM_FW_SECTION, SIM_FW_CAPABILITIES, 0x3C, nullptr},
      {SIM_FW_SECTION, SIM_FW_STATIC_BITS, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_TEST_BYTE, 0x5A, nullptr},
      {SIM_FW_SECTION, SIM_FW_OC_TYPE, 2, nullptr},
      {SIM_FW_SECTION, SIM_FW_DC_TYPE, 2, nullptr},
      {SIM_FW_SECTION, SIM_FW_IDENTIFY_STATUS, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_CAPABILITY_STATUS, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_SET_REFUSE_CODE, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_MODE, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_PROCESSOR_LIMIT, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_LIGHT, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_FAN_STOPPED, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_QUIET_MODE, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_STEP, 1, nullptr},
      {SIM_FW_SECTION, SIM_FW_PENDING_STEP, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_PENDING_TYPE, 0, nullptr},
      {SIM_FW_SECTION, SIM_FW_RESUME_NOTICES, 0, nullptr},
      // The board and firmware as SMBIOS describes them, the panel's
      // brightness levels in percent, and the errors with which the Task
      // Scheduler and WMI services refuse a connection (0: they work).
      {L"Board", L"Manufacturer", 0, L"VELK"},
      {L"Board", L"Product", 0, L"MK41 RA"},
      {L"Board", L"SerialNumber", 0, L"BSN4100RA0001"},
      {L"Board", L"BiosVersion", 0, L"VELK - 1072009"},
      {L"Board", L"BiosSerialNumber", 0, L"KD41RA0001"},
      {L"Display", L"BrightnessLevels", 0, L"0 10 20 30 40 50 60 70 80 90 100"},
      {L"TaskScheduler", L"ConnectError", 0, nullptr},
      {L"Wmi", L"ConnectError", 0, nullptr},
      // Devices behind the Hubrix library, bit n for device id n (0 card
      // reader, 3 multimedia card reader, 4 camera, 5 ODD, 6 fingerprint, 8
      // Bluetooth, 10 wireless): present, switched through the firmware
      // rather than by software, without capabilities the library reports
      // (none on this model: inject it), on, and failing to switch.
      {L"Devices", L"Present", 0x0579, nullptr},
      {L"Devices", L"FirmwareSwitched", 0x0500, nullptr},
      {L"Devices", L"NoCaps", 0, nullptr},
      {L"Devices", L"On", 0x0579, nullptr},
      {L"Devices", L"Stuck", 0, nullptr},
      // One NVIDIA GPU beside the Intel one, its driver library installed;
      // NotSupported is a bit mask of GPUs refusing performance-state calls.
      {L"Gpu", L"LibraryPresent", 1, nullptr},
      {L"Gpu", L"Count", 1, nullptr},
      {L"Gpu", L"Names", 0, L"GeForce GT 540M"},
      {L"Gpu", L"NotSupported", 0, nullptr},
      {L"Gpu", L"InitializeStatus", 0, nullptr},
      {L"Gpu", L"EnumStatus", 0, nullptr},
      // The on-screen-notice program: "RAROVE2" (newer, versioned) or "KRVOSD".
      {L"Osd", L"Kind", 0, L"RAROVE2"},
      {L"Osd", L"Version", 0, L"7.0.3"},
  };
  return values;
}

const std::vector<Profile>& Profiles() {
  static const std::vector<Profile> profiles = {
      {kDefaultProfile, L"Windows 7 Home Premium notebook on mains power", {}},
      {L"vista",
       L"Windows Vista Home Premium SP2 notebook",
       {{L"Windows", L"MinorVersion", 0, nullptr},
        {L"Windows", L"BuildNumber", 6002, nullptr},
        {L"Windows", L"ServicePack", 2, nullptr}}},
      {L"starter", L"Windows 7 Starter netbook", {{L"Windows", L"ProductType", PRODUCT_STARTER, nullptr}}},
      {L"battery",
       L"Windows 7 notebook running on battery at 60 percent",
       {{L"Power", L"AcLineStatus", 0, nullptr}, {L"Power", L"BatteryPercent", 60, nullptr}}},
      {L"no-s1", L"Windows 7 notebook whose firmware offers no S1 sleep", {{L"Sleep", L"S1Supported", 0, nullptr}}},
      {L"vista-german",
       L"Windows Vista Home Basic SP2 notebook with a German user interface and no hibernation",
       {{L"Windows", L"MinorVersion", 0, nullptr},
        {L"Windows", L"BuildNumber", 6002, nullptr},
        {L"Windows", L"ServicePack", 2, nullptr},
        {L"Windows", L"ProductType", PRODUCT_HOME_BASIC, nullptr},
        {L"Windows", L"UILanguage", 0x0407, nullptr},
        {L"Sleep", L"HibernateSupported", 0, nullptr}}},
      // Firmware variants.
      {L"dynamic",
       L"Notebook whose OC steps need an S1 sleep and DC steps an S3 sleep, with the auto step",
       {{SIM_FW_SECTION, SIM_FW_OC_TYPE, 4, nullptr},
        {SIM_FW_SECTION, SIM_FW_DC_TYPE, 3, nullptr},
        {SIM_FW_SECTION, SIM_FW_CAPABILITIES, 0x7C, nullptr}}},
      {L"no-overclock",
       L"Notebook whose firmware offers no overclock, downclock or auto step",
       {{SIM_FW_SECTION, SIM_FW_CAPABILITIES, 0, nullptr},
        {SIM_FW_SECTION, SIM_FW_OC_TYPE, 0, nullptr},
        {SIM_FW_SECTION, SIM_FW_DC_TYPE, 0, nullptr}}},
      {L"no-driver", L"Notebook without the KRVACPI driver", {{SIM_FW_SECTION, SIM_FW_DRIVER_PRESENT, 0, nullptr}}},
      {L"no-service",
       L"Notebook without the firmware generic-function service",
       {{SIM_FW_SECTION, SIM_FW_SERVICE_PRESENT, 0, nullptr}}},
      {L"boot-model", L"Windows 7 notebook of a model that gets the Boot scheme",
       {{L"Board", L"Product", 0, L"MK51 RA"}}},
      {L"no-wmi", L"Windows 7 notebook whose WMI service is disabled",
       {{L"Wmi", L"ConnectError", 0x80070422, nullptr}}},
      // Devices, GPUs and the on-screen-notice program.
      {L"few-devices", L"Notebook with only a camera and wireless", {{L"Devices", L"Present", 0x0410, nullptr},
                                                                     {L"Devices", L"On", 0x0410, nullptr}}},
      {L"two-gpus", L"Notebook with two NVIDIA GPUs", {{L"Gpu", L"Count", 2, nullptr},
                                                       {L"Gpu", L"Names", 0, L"GeForce GTX 460M;GeForce GTX 460M"}}},
      {L"no-gpu", L"Notebook with the NVIDIA driver library but no NVIDIA GPU", {{L"Gpu", L"Count", 0, nullptr}}},
      {L"gpu-not-supported", L"Notebook whose NVIDIA GPU refuses performance-state changes",
       {{L"Gpu", L"NotSupported", 1, nullptr}}},
      {L"no-nvapi", L"Notebook without the NVIDIA driver library", {{L"Gpu", L"LibraryPresent", 0, nullptr},
                                                                    {L"Gpu", L"Count", 0, nullptr}}},
      {L"old-osd", L"Notebook with the older KRVOSD on-screen-notice program", {{L"Osd", L"Kind", 0, L"KRVOSD"},
                                                                                {L"Osd", L"Version", 0, L""}}},
  };
  return profiles;
}

}  // namespace sim
