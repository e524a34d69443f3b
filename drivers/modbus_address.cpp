/*
 * Parses a map text in two passes: the first expects a letter before the address, and unless that
 * is R or r the second reads a plain bit address.
 */
#include "drivers/modbus_address.h"

#include <cstdio>

bool ModbusAddress::parse(const char* text) {
    onValue = 1;
    offValue = 0;
    char kind = 0;
    int fields = sscanf(text, "%d:%c%d:%d:%d", &slave, &kind, &address, &onValue, &offValue);
    if (fields <= 0) {
        return false;
    }
    if ((fields >= 2 && kind == 'R') || kind == 'r') {
        isRegister = true;
        return true;
    }
    onValue = 1;
    offValue = 0;
    isRegister = false;
    return sscanf(text, "%d:%d:%d:%d", &slave, &address, &onValue, &offValue) >= 2;
}
