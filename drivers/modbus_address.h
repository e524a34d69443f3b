// ModbusAddress: where one of the Modbus driver's I/O numbers lives on the bus.
//
// Text form: slave, a colon, the address with "R" (or "r") before it for a holding register, and
// optionally a colon and the on value, then a colon and the off value: "2:R40:100", "1:5:65280:0".
// A blank after the colon, as in the defaults "1: 1", reads as a bit address.
#pragma once

struct ModbusAddress {
    bool isRegister = false;
    int slave = 1;
    int address = 0;  // 1-based, as the operator writes it
    int onValue = 1;  // an input is on when it reads this; an output writes it when switched on
    int offValue = 0;

    // False when the text holds no mapped point; the fields then keep what parsing left in them.
    bool parse(const char* text);
};
