#include "drivers/simul_io_image.h"

SimulIoImage* allocSimulIoImage() {
    return new SimulIoImage{};
}

void releaseSimulIoImage(SimulIoImage* image) {
    delete image;
}
