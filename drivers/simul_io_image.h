// The simulated I/O image: the Null Driver's inputs, outputs and analog channels, and the record of
// the same layout that the QorBUS drivers keep up to date with the real I/O when asked to. It lives
// in memory only.
#pragma once

#include "drivers/shared_value.h"

#include <array>
#include <cstdint>
#include <memory>

constexpr unsigned kSimulDigitalInputs = 60;
constexpr unsigned kSimulDigitalOutputs = 40;
constexpr unsigned kSimulAnalogChannels = 4;

// The drivers write the image on whichever thread reads or switches the I/O (the command server's,
// the one that moves or waits) while others read it: every value is read and written with
// loadShared and storeShared.
struct SimulIoImage {
    std::array<uint8_t, kSimulDigitalInputs> digitalInputs;    // 0 off, non-zero on
    std::array<uint8_t, kSimulDigitalOutputs> digitalOutputs;  // 0 off, non-zero on
    std::array<int32_t, kSimulAnalogChannels> analogInputs;
    std::array<int32_t, kSimulAnalogChannels> analogOutputs;
    uint8_t resetMarker;  // 0 after a Null Driver reset, 1 after a QorBUS driver reset
};

// Every value to zero, the reset marker included.
void clearSimulIoImage(SimulIoImage& image);

// A new record, cleared to zero.
SimulIoImage* allocSimulIoImage();
// Frees a record from allocSimulIoImage; nullptr is accepted.
void releaseSimulIoImage(SimulIoImage* image);

struct SimulIoImageRelease {
    void operator()(SimulIoImage* image) const { releaseSimulIoImage(image); }
};
// An owned image, released with its owner.
using SimulIoImagePtr = std::unique_ptr<SimulIoImage, SimulIoImageRelease>;
