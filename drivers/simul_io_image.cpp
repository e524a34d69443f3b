/*
 * Creates, zeroes and frees the simulated I/O record; clearing stores value by value, so a
 * concurrent reader may see it half cleared.
 */
#include "drivers/simul_io_image.h"

namespace {

template <class Array>
void clearValues(Array& values) {
    for (auto& value : values) {
        storeShared(value, typename Array::value_type{});
    }
}

}  // namespace

void clearSimulIoImage(SimulIoImage& image) {
    clearValues(image.digitalInputs);
    clearValues(image.digitalOutputs);
    clearValues(image.analogInputs);
    clearValues(image.analogOutputs);
    storeShared(image.resetMarker, uint8_t{0});
}

SimulIoImage* allocSimulIoImage() {
    // The braces zero the plain record; without them its values would be indeterminate.
    return new SimulIoImage{};
}

void releaseSimulIoImage(SimulIoImage* image) {
    delete image;
}
