/* The lock every writer of a journal file holds while it appends a line:
 * an exclusive byte-range lock on one byte far past any data. Wine's
 * appends are not atomic between processes (two at once can land on the
 * same offset and one line is lost), and the firmware driver in winedevice
 * cannot take the writers' named mutex; a file lock works for both.
 * Plain C: the driver includes it too. */
#ifndef SIM_MACHINE_APPEND_LOCK_H
#define SIM_MACHINE_APPEND_LOCK_H

#define SIM_APPEND_LOCK_OFFSET_HIGH 0x40000000UL /* offset 0x4000000000000000 */
#define SIM_APPEND_LOCK_OFFSET_LOW 0UL
#define SIM_APPEND_LOCK_LENGTH 1UL

#endif
