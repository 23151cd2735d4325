/*
 * keldar_hash.h: the hash of the values of hash-consed types in generated
 * programs.
 *
 * A constructor of a hash-consed type builds a new value, takes its hash
 * modulo the table size as its bucket, and searches that bucket for an
 * equal value (field by field, with the fields' comparison functions);
 * values are then compared by address, so equal values must land in the
 * same bucket.  The generated hash function of a type therefore combines
 * only what equal values share: the constructor, and each field by the
 * macro that fits its type:
 *   MOLVEN_PJW_UNSIGNED   an integer (a number, a character, the code of an
 *                         enumeration), by its value
 *   MOLVEN_PJW_BOOLEAN    a boolean, by its bit 0
 *   MOLVEN_PJW_REAL       a real, by its bytes, 0.0 and -0.0 alike
 *   MOLVEN_PJW_STRING     a string, by its characters
 *   MOLVEN_PJW_POINTER    a value of a hash-consed type, by its address
 * A field of any other type (a structure that another value may equal
 * without being the same block) is left out.
 */
#ifndef KELDAR_HASH_H
#define KELDAR_HASH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* H combined with the SIZE bytes at BYTES (Weinberger's PJW hash). */
static inline unsigned int MOLVEN_PJW (unsigned int h, const void *bytes,
                                       size_t size)
{
  const unsigned char *p = (const unsigned char *) bytes;
  size_t i;
  for (i = 0; i < size; i++) {
    unsigned int high;
    h = (h << 4) + p[i];
    high = h & 0xF0000000u;
    if (high != 0)
      h ^= high >> 24;
    h &= ~high;
  }
  return h;
}

static inline unsigned int MOLVEN_PJW_UNSIGNED (unsigned int h,
                                                 unsigned long long v)
{
  unsigned char bytes[8];
  int i;
  for (i = 0; i < 8; i++)
    bytes[i] = (unsigned char) (v >> (8 * i));
  return MOLVEN_PJW (h, bytes, sizeof bytes);
}

#define MOLVEN_PJW_BOOLEAN(h, v) MOLVEN_PJW_UNSIGNED ((h), (v) & 1)

static inline unsigned int MOLVEN_PJW_REAL (unsigned int h, double v)
{
  if (v == 0)
    v = 0; /* -0.0 equals 0.0 */
  return MOLVEN_PJW (h, &v, sizeof v);
}

static inline unsigned int MOLVEN_PJW_STRING (unsigned int h, const char *s)
{
  return MOLVEN_PJW (h, s, strlen (s));
}

static inline unsigned int MOLVEN_PJW_POINTER (unsigned int h, const void *p)
{
  return MOLVEN_PJW (h, &p, sizeof p);
}

#endif /* KELDAR_HASH_H */
