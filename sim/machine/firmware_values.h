/* The simulated firmware's values in the machine state. Plain C so the
 * KRVACPI driver, which reads and writes them with the kernel's registry
 * calls, shares these names with the user-mode parts (firmware.h).
 *
 * All live in HKLM\SOFTWARE\VirtualNotebook\Machine\Firmware; a machine
 * reset rewrites them from the profile. "Profile" values describe the
 * machine and its injected failures; "state" values are what the firmware
 * was told since the reset. */
#ifndef SIM_MACHINE_FIRMWARE_VALUES_H
#define SIM_MACHINE_FIRMWARE_VALUES_H

#define SIM_FW_SECTION L"Firmware"
/* The same key as the kernel names it. */
#define SIM_FW_KERNEL_KEY L"\\Registry\\Machine\\SOFTWARE\\VirtualNotebook\\Machine\\Firmware"

/* Which outside components the notebook ships (profile). 0 makes the
 * component answer as an absent one would. */
#define SIM_FW_DRIVER_PRESENT L"DriverPresent"
#define SIM_FW_SERVICE_PRESENT L"ServicePresent"

/* ACPI methods behind KRVACPI (profile). */
#define SIM_FW_PSTC_SUPPORTED L"PstcSupported"       /* 0: the firmware has no PSTC method */
#define SIM_FW_PSTC_BATTERY_LEVELS L"PstcBatteryLevels" /* processor levels on battery */
#define SIM_FW_PSTC_MAINS_LEVELS L"PstcMainsLevels"   /* processor levels on mains */
#define SIM_FW_PSTC_LIMIT_ERROR L"PstcLimitError"     /* non-zero: answer to every limit request */
#define SIM_FW_ASOB_RESULT L"AsobResult"
#define SIM_FW_QUIET_SUPPORTED L"QuietModeSupported"
/* Per method, "Fail<NAME>" non-zero makes every call of it fail at the
 * device, and "ReplyLength<NAME>" non-zero replaces the result's data
 * length (4) with that many bytes. */
#define SIM_FW_FAIL_PREFIX L"Fail"
#define SIM_FW_REPLY_LENGTH_PREFIX L"ReplyLength"
/* "ReplyDelay<NAME>" non-zero: the method answers that many milliseconds
 * late, as a firmware busy in its embedded controller does. */
#define SIM_FW_REPLY_DELAY_PREFIX L"ReplyDelay"

/* ACPI state. */
#define SIM_FW_MODE L"Mode"                       /* last SPGS code */
#define SIM_FW_PROCESSOR_LIMIT L"ProcessorLimit"  /* last accepted PSTC limit */
#define SIM_FW_LIGHT L"Light"                     /* mode light: 1 on */
#define SIM_FW_FAN_STOPPED L"FanStopped"          /* 1 after FANC 0x10000 */
#define SIM_FW_QUIET_MODE L"QuietMode"            /* 1 quiet, 0 normal */

/* Generic-function steps (profile). */
#define SIM_FW_CAPABILITIES L"Capabilities" /* 0x04 OC1, 0x08 OC2, 0x10 DC1, 0x20 DC2, 0x40 auto */
#define SIM_FW_STATIC_BITS L"StaticBits"    /* 0x04 OC1 static, 0x08 OC2 static */
#define SIM_FW_TEST_BYTE L"TestByte"
#define SIM_FW_OC_TYPE L"OcType"
#define SIM_FW_DC_TYPE L"DcType"
/* Injected generic-function failures: a non-zero status for identify or
 * the capability query, a return code refusing every valid set request. */
#define SIM_FW_IDENTIFY_STATUS L"IdentifyStatus"
#define SIM_FW_CAPABILITY_STATUS L"CapabilityStatus"
#define SIM_FW_SET_REFUSE_CODE L"SetRefuseCode"
/* A non-zero status for every step or type read (subs 7 and 11), as a
 * firmware answers whose tables cannot be read. */
#define SIM_FW_READ_STATUS L"ReadStatus"
/* Non-zero: the service object lacks IKGFNEX (an older service), so
 * QueryInterface answers E_NOINTERFACE. */
#define SIM_FW_INTERFACE_REFUSED L"InterfaceRefused"
/* Milliseconds every identify and generic-function call takes before it
 * answers (0: at once); a large value is a hung service. */
#define SIM_FW_SERVICE_DELAY L"ServiceDelay"

/* Generic-function state. */
#define SIM_FW_STEP L"Step"               /* step index in force, 1..6 */
#define SIM_FW_PENDING_STEP L"PendingStep" /* 0: none */
#define SIM_FW_PENDING_TYPE L"PendingType" /* the OC or DC type that decides when it applies */
#define SIM_FW_RESUME_NOTICES L"ResumeNotices"

#endif
