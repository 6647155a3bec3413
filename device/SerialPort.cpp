// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/SerialPort.h"

namespace sorelume {

int writeSerialBytes(SerialPort& port, SerialHandle handle, const std::uint8_t* bytes,
                     std::size_t count, std::size_t* passed)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int error = port.writeByte(handle, bytes[i]);
        if (error != 0) {
            if (passed)
                *passed = i;
            return error;
        }
    }
    if (passed)
        *passed = count;
    return 0;
}

} // namespace sorelume
