/*
 * Quota errors get their own fault; common_fault_of sorts the rest.
 */
#include "data/file_fault.h"

#include <cerrno>

file_fault fault_of(int error) { return error == EDQUOT ? file_fault::over_quota : common_fault_of(error); }
