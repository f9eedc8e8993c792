/* KRVACPI: the notebook maker's ACPI driver (device KRV0100). User mode
 * opens "\\.\KRVACPI" and evaluates the firmware's methods with one
 * buffered DeviceIoControl per call. The firmware behind the methods is
 * the virtual notebook's: its values live in the machine state in the
 * registry (sim/machine/firmware_values.h), and every request and effect
 * is appended to the notebook's journal. */
#include <ntifs.h>

#include "append_lock.h"
#include "firmware_values.h"

/* The 64-bit headers read the time from the shared user page, which a
 * driver in Wine's host cannot see; the exported function works on both. */
#undef KeQuerySystemTime
NTKERNELAPI VOID NTAPI KeQuerySystemTime(PLARGE_INTEGER currentTime);

#define KRV_IOCTL_EVALUATE 0x222404 /* CTL_CODE(0x22, 0x901, METHOD_BUFFERED, FILE_ANY_ACCESS) */
#define KRV_REPLY_SIZE 768
#define KRV_KIND_NO_ARGUMENT 1
#define KRV_KIND_ONE_ARGUMENT 2
#define KRV_ARGUMENT_INTEGER 0
#define KRV_REPLY_SIGNATURE 0x426F6541 /* "AeoB", as ACPI's evaluation replies carry */
#define KRV_RESULT_OFFSET 12
#define KRV_DATA_OFFSET 16

#include <pshpack1.h>
typedef struct {
  ULONG kind;
  ULONG method; /* four characters, the first in the lowest byte */
  ULONG argumentCount;
  ULONG argumentBlockSize;
  USHORT argumentType;
  USHORT argumentLength;
  ULONG argument;
} KRV_REQUEST;
#include <poppack.h>

#define METHOD_NAME(a, b, c, d) ((ULONG)(a) | ((ULONG)(b) << 8) | ((ULONG)(c) << 16) | ((ULONG)(d) << 24))

typedef enum { M_SPGS, M_PSTC, M_ASOB, M_SALE, M_FANC, M_QMOD, M_COUNT } METHOD_ID;

static const struct {
  ULONG name;
  const WCHAR* text;
  BOOLEAN takesArgument;
} g_methods[M_COUNT] = {
    {METHOD_NAME('S', 'P', 'G', 'S'), L"SPGS", TRUE}, {METHOD_NAME('P', 'S', 'T', 'C'), L"PSTC", TRUE},
    {METHOD_NAME('A', 'S', 'O', 'B'), L"ASOB", FALSE}, {METHOD_NAME('S', 'A', 'L', 'E'), L"SALE", TRUE},
    {METHOD_NAME('F', 'A', 'N', 'C'), L"FANC", TRUE}, {METHOD_NAME('Q', 'M', 'O', 'D'), L"QMOD", TRUE},
};

/* ---- Machine state ---------------------------------------------------- */

static NTSTATUS OpenFirmwareKey(ACCESS_MASK access, HANDLE* key) {
  UNICODE_STRING path;
  OBJECT_ATTRIBUTES attributes;
  RtlInitUnicodeString(&path, SIM_FW_KERNEL_KEY);
  InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
  return ZwOpenKey(key, access, &attributes);
}

static ULONG ReadValue(const WCHAR* name, ULONG fallback) {
  union {
    KEY_VALUE_PARTIAL_INFORMATION info;
    UCHAR bytes[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
  } data;
  UNICODE_STRING valueName;
  HANDLE key;
  ULONG length = 0;
  ULONG value = fallback;
  if (!NT_SUCCESS(OpenFirmwareKey(KEY_QUERY_VALUE, &key))) return fallback;
  RtlInitUnicodeString(&valueName, name);
  if (NT_SUCCESS(ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, &data, sizeof(data), &length)) &&
      data.info.Type == REG_DWORD && data.info.DataLength == sizeof(ULONG)) {
    RtlCopyMemory(&value, data.info.Data, sizeof(ULONG));
  }
  ZwClose(key);
  return value;
}

static void WriteValue(const WCHAR* name, ULONG value) {
  UNICODE_STRING valueName;
  HANDLE key;
  if (!NT_SUCCESS(OpenFirmwareKey(KEY_SET_VALUE, &key))) return;
  RtlInitUnicodeString(&valueName, name);
  ZwSetValueKey(key, &valueName, 0, REG_DWORD, &value, sizeof(value));
  ZwClose(key);
}

/* "<prefix><METHOD>", the per-method values of the profile. */
static ULONG ReadMethodValue(const WCHAR* prefix, METHOD_ID method) {
  WCHAR name[32];
  ULONG n = 0;
  const WCHAR* p;
  for (p = prefix; *p && n < 26; ++p) name[n++] = *p;
  for (p = g_methods[method].text; *p && n < 31; ++p) name[n++] = *p;
  name[n] = L'\0';
  return ReadValue(name, 0);
}

/* ---- Journal ---------------------------------------------------------- */

typedef struct {
  char text[512];
  ULONG length;
} LINE;

static void PutText(LINE* line, const char* text) {
  while (*text && line->length < sizeof(line->text) - 2) line->text[line->length++] = *text++;
}

static void PutNumber(LINE* line, ULONG64 value, ULONG base, ULONG minDigits) {
  char digits[24];
  ULONG n = 0;
  do {
    ULONG d = (ULONG)(value % base);
    digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    value /= base;
  } while (value != 0 && n < sizeof(digits));
  while (n < minDigits && n < sizeof(digits)) digits[n++] = '0';
  while (n > 0 && line->length < sizeof(line->text) - 2) line->text[line->length++] = digits[--n];
}

static void PutPair(LINE* line, const char* key, ULONG value, BOOLEAN hex) {
  if (line->text[line->length - 1] != '\t') PutText(line, " ");
  PutText(line, key);
  PutText(line, hex ? "=0x" : "=");
  PutNumber(line, value, hex ? 16 : 10, 1);
}

/* Starts a line in the journal's format: time, pid, process, component, event. */
static void BeginLine(LINE* line, const char* component, const char* event) {
  LARGE_INTEGER now, local;
  TIME_FIELDS t;
  KeQuerySystemTime(&now);
  ExSystemTimeToLocalTime(&now, &local);
  RtlTimeToTimeFields(&local, &t);
  line->length = 0;
  PutNumber(line, t.Year, 10, 4);
  PutText(line, "-");
  PutNumber(line, t.Month, 10, 2);
  PutText(line, "-");
  PutNumber(line, t.Day, 10, 2);
  PutText(line, "T");
  PutNumber(line, t.Hour, 10, 2);
  PutText(line, ":");
  PutNumber(line, t.Minute, 10, 2);
  PutText(line, ":");
  PutNumber(line, t.Second, 10, 2);
  PutText(line, ".");
  PutNumber(line, t.Milliseconds, 10, 3);
  PutText(line, "\t");
  PutNumber(line, (ULONG64)(ULONG_PTR)PsGetCurrentProcessId(), 10, 1);
  /* Drivers run in Wine's driver host. */
  PutText(line, "\twinedevice.exe\t");
  PutText(line, component);
  PutText(line, "\t");
  PutText(line, event);
  PutText(line, "\t");
}

/* Appends the line under the journal writers' file lock (append_lock.h),
 * which keeps lines of different writers whole. */
static void EndLine(LINE* line) {
  UNICODE_STRING path;
  OBJECT_ATTRIBUTES attributes;
  IO_STATUS_BLOCK io;
  HANDLE file;
  LARGE_INTEGER end;
  LARGE_INTEGER lockOffset;
  LARGE_INTEGER lockLength;
  NTSTATUS locked;
  line->text[line->length++] = '\n';

  RtlInitUnicodeString(&path, L"\\??\\C:\\VirtualNotebook");
  InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
  if (NT_SUCCESS(ZwCreateFile(&file, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &io, NULL, FILE_ATTRIBUTE_NORMAL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF,
                              FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, NULL, 0))) {
    ZwClose(file);
  }
  RtlInitUnicodeString(&path, L"\\??\\C:\\VirtualNotebook\\journal.log");
  InitializeObjectAttributes(&attributes, &path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
  if (!NT_SUCCESS(ZwCreateFile(&file, FILE_APPEND_DATA | SYNCHRONIZE, &attributes, &io, NULL, FILE_ATTRIBUTE_NORMAL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF,
                               FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, NULL, 0))) {
    return;
  }
  lockOffset.HighPart = (LONG)SIM_APPEND_LOCK_OFFSET_HIGH;
  lockOffset.LowPart = SIM_APPEND_LOCK_OFFSET_LOW;
  lockLength.QuadPart = SIM_APPEND_LOCK_LENGTH;
  locked = ZwLockFile(file, NULL, NULL, NULL, &io, &lockOffset, &lockLength, 0, FALSE, TRUE);
  end.HighPart = -1;
  end.LowPart = FILE_WRITE_TO_END_OF_FILE;
  ZwWriteFile(file, NULL, NULL, NULL, &io, line->text, line->length, &end, NULL);
  if (NT_SUCCESS(locked)) ZwUnlockFile(file, &io, &lockOffset, &lockLength, 0);
  ZwClose(file);
}

static void JournalEffect(const char* event, const char* key, ULONG value, const char* key2, ULONG value2) {
  LINE line;
  BeginLine(&line, "firmware", event);
  PutPair(&line, key, value, FALSE);
  if (key2) PutPair(&line, key2, value2, FALSE);
  EndLine(&line);
}

/* ---- The firmware's methods ------------------------------------------- */

/* Sets a state value and journals the change. */
static void Change(const WCHAR* name, const char* event, const char* key, ULONG value) {
  ULONG was = ReadValue(name, 0);
  WriteValue(name, value);
  if (was != value) JournalEffect(event, key, value, "was", was);
}

static NTSTATUS Evaluate(METHOD_ID method, ULONG argument, ULONG* result) {
  ULONG supported;
  *result = 0;
  switch (method) {
    case M_SPGS:
      Change(SIM_FW_MODE, "mode", "code", argument);
      return STATUS_SUCCESS;
    case M_PSTC:
      if (!ReadValue(SIM_FW_PSTC_SUPPORTED, 0)) return STATUS_OBJECT_NAME_NOT_FOUND;
      if (argument == 0) {
        *result = (ReadValue(SIM_FW_PSTC_BATTERY_LEVELS, 0) & 0xFF) |
                  ((ReadValue(SIM_FW_PSTC_MAINS_LEVELS, 0) & 0xFF) << 8);
      } else {
        *result = ReadValue(SIM_FW_PSTC_LIMIT_ERROR, 0);
        if (*result == 0) Change(SIM_FW_PROCESSOR_LIMIT, "processor-limit", "limit", argument);
      }
      return STATUS_SUCCESS;
    case M_ASOB:
      *result = ReadValue(SIM_FW_ASOB_RESULT, 0);
      return STATUS_SUCCESS;
    case M_SALE:
      if (argument == 33 || argument == 32) {
        Change(SIM_FW_LIGHT, "light", "on", argument == 33 ? 1 : 0);
        *result = 1;
      }
      return STATUS_SUCCESS;
    case M_FANC:
      /* 0x10000 stops the fan; anything else gives control back to the firmware. */
      Change(SIM_FW_FAN_STOPPED, "fan", "stopped", argument == 0x10000 ? 1 : 0);
      *result = argument == 0x10000 ? 0x10000 : 0;
      return STATUS_SUCCESS;
    case M_QMOD:
      supported = ReadValue(SIM_FW_QUIET_SUPPORTED, 0);
      if (argument == 0) {
        *result = supported ? 1 : 0;
      } else if (supported && (argument == 1 || argument == 2)) {
        Change(SIM_FW_QUIET_MODE, "quiet-mode", "quiet", argument == 1 ? 1 : 0);
        *result = 1;
      }
      return STATUS_SUCCESS;
    default: return STATUS_OBJECT_NAME_NOT_FOUND;
  }
}

static METHOD_ID FindMethod(ULONG name) {
  int i;
  for (i = 0; i < M_COUNT; ++i) {
    if (g_methods[i].name == name) return (METHOD_ID)i;
  }
  return M_COUNT;
}

/* Checks the request's layout; the method must exist and get the
 * arguments it takes. */
static NTSTATUS Validate(const KRV_REQUEST* request, METHOD_ID* method) {
  BOOLEAN hasArgument;
  if (request->kind == KRV_KIND_NO_ARGUMENT) {
    if (request->argumentCount != 0) return STATUS_INVALID_PARAMETER;
    hasArgument = FALSE;
  } else if (request->kind == KRV_KIND_ONE_ARGUMENT) {
    if (request->argumentCount != 1 || request->argumentBlockSize != 8 ||
        request->argumentType != KRV_ARGUMENT_INTEGER || request->argumentLength != sizeof(ULONG)) {
      return STATUS_INVALID_PARAMETER;
    }
    hasArgument = TRUE;
  } else {
    return STATUS_INVALID_PARAMETER;
  }
  *method = FindMethod(request->method);
  if (*method == M_COUNT) return STATUS_OBJECT_NAME_NOT_FOUND;
  if (g_methods[*method].takesArgument != hasArgument) return STATUS_INVALID_PARAMETER;
  return STATUS_SUCCESS;
}

static void JournalRequest(const KRV_REQUEST* request, ULONG code, ULONG inLength, ULONG outLength,
                           NTSTATUS status, ULONG result, ULONG dataLength) {
  LINE line;
  char name[5];
  int i;
  BeginLine(&line, "krvacpi", "request");
  PutPair(&line, "ioctl", code, TRUE);
  PutPair(&line, "in", inLength, FALSE);
  PutPair(&line, "out", outLength, FALSE);
  if (request) {
    /* Only printable characters, so a line always splits the same way. */
    for (i = 0; i < 4; ++i) {
      char c = (char)((request->method >> (8 * i)) & 0xFF);
      name[i] = (c > ' ' && c < 0x7F && c != '%') ? c : '?';
    }
    name[4] = '\0';
    PutPair(&line, "kind", request->kind, FALSE);
    PutText(&line, " method=");
    PutText(&line, name);
    if (request->kind == KRV_KIND_ONE_ARGUMENT) PutPair(&line, "arg", request->argument, TRUE);
  }
  PutPair(&line, "status", (ULONG)status, TRUE);
  if (NT_SUCCESS(status)) {
    PutPair(&line, "result", result, TRUE);
    PutPair(&line, "length", dataLength, FALSE);
  }
  EndLine(&line);
}

static NTSTATUS DeviceControl(PIRP irp, ULONG code, ULONG inLength, ULONG outLength, ULONG_PTR* information) {
  UCHAR* buffer = (UCHAR*)irp->AssociatedIrp.SystemBuffer;
  KRV_REQUEST request;
  METHOD_ID method = M_COUNT;
  NTSTATUS status;
  ULONG result = 0;
  ULONG dataLength = sizeof(ULONG);
  const ULONG maxDataLength = KRV_REPLY_SIZE - KRV_DATA_OFFSET;
  ULONG value;

  if (code != KRV_IOCTL_EVALUATE) {
    status = STATUS_INVALID_DEVICE_REQUEST;
    JournalRequest(NULL, code, inLength, outLength, status, 0, 0);
    return status;
  }
  if (buffer == NULL || inLength < sizeof(KRV_REQUEST)) {
    status = STATUS_INVALID_PARAMETER;
    JournalRequest(NULL, code, inLength, outLength, status, 0, 0);
    return status;
  }
  RtlCopyMemory(&request, buffer, sizeof(request));
  if (outLength < KRV_REPLY_SIZE) {
    status = STATUS_BUFFER_TOO_SMALL;
  } else {
    status = Validate(&request, &method);
  }
  if (NT_SUCCESS(status)) {
    value = ReadMethodValue(SIM_FW_REPLY_DELAY_PREFIX, method);
    if (value != 0) {
      LARGE_INTEGER interval;
      interval.QuadPart = -(LONGLONG)value * 10000; /* relative, in 100 ns */
      KeDelayExecutionThread(KernelMode, FALSE, &interval);
    }
  }
  if (NT_SUCCESS(status) && ReadMethodValue(SIM_FW_FAIL_PREFIX, method) != 0) status = STATUS_IO_DEVICE_ERROR;
  if (NT_SUCCESS(status)) status = Evaluate(method, request.argument, &result);
  if (NT_SUCCESS(status)) {
    value = ReadMethodValue(SIM_FW_REPLY_LENGTH_PREFIX, method);
    if (value != 0) dataLength = value < maxDataLength ? value : maxDataLength;
    RtlZeroMemory(buffer, KRV_REPLY_SIZE);
    value = KRV_REPLY_SIGNATURE;
    RtlCopyMemory(buffer, &value, sizeof(value));
    value = KRV_DATA_OFFSET + (dataLength > sizeof(ULONG) ? dataLength : sizeof(ULONG));
    RtlCopyMemory(buffer + 4, &value, sizeof(value));
    value = 1; /* one result */
    RtlCopyMemory(buffer + 8, &value, sizeof(value));
    buffer[KRV_RESULT_OFFSET] = KRV_ARGUMENT_INTEGER;
    buffer[KRV_RESULT_OFFSET + 2] = (UCHAR)(dataLength & 0xFF);
    buffer[KRV_RESULT_OFFSET + 3] = (UCHAR)(dataLength >> 8);
    RtlCopyMemory(buffer + KRV_DATA_OFFSET, &result, sizeof(result));
    *information = KRV_DATA_OFFSET + (dataLength > sizeof(ULONG) ? dataLength : sizeof(ULONG));
  }
  JournalRequest(&request, code, inLength, outLength, status, result, dataLength);
  return status;
}

/* ---- Dispatch ----------------------------------------------------------- */

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

static NTSTATUS DispatchCreate(PDEVICE_OBJECT device, PIRP irp) {
  LINE line;
  (void)device;
  BeginLine(&line, "krvacpi", "open");
  EndLine(&line);
  return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchClose(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT device, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  ULONG_PTR information = 0;
  NTSTATUS status;
  (void)device;
  status = DeviceControl(irp, stack->Parameters.DeviceIoControl.IoControlCode,
                         stack->Parameters.DeviceIoControl.InputBufferLength,
                         stack->Parameters.DeviceIoControl.OutputBufferLength, &information);
  return Complete(irp, status, information);
}

static void Unload(PDRIVER_OBJECT driver) {
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, L"\\DosDevices\\KRVACPI");
  IoDeleteSymbolicLink(&link);
  if (driver->DeviceObject) IoDeleteDevice(driver->DeviceObject);
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
  UNICODE_STRING name, link;
  PDEVICE_OBJECT device = NULL;
  NTSTATUS status;
  (void)registryPath;
  /* On a notebook without the KRV0100 device the driver does not load. */
  if (!ReadValue(SIM_FW_DRIVER_PRESENT, 1)) return STATUS_NO_SUCH_DEVICE;
  RtlInitUnicodeString(&name, L"\\Device\\KRV0100");
  status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  RtlInitUnicodeString(&link, L"\\DosDevices\\KRVACPI");
  status = IoCreateSymbolicLink(&link, &name);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(device);
    return status;
  }
  driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
  driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
  driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
  driver->DriverUnload = Unload;
  return STATUS_SUCCESS;
}
