/*
 * Hands out nonzero slot generations by counting up from 1.
 */
#include "engine/handle_pool.h"

namespace qt::detail {

uint32_t NextGeneration() {
  static uint32_t next = 1;
  uint32_t generation = next++;
  // After 0xffffffff the counter wraps to 0, which means an empty id.
  if (next == 0) next = 1;
  return generation;
}

}  // namespace qt::detail
