/*
 * Defines the shared client pointer, null until a client is installed.
 */
#include "jobs/shared_area_client.h"

SharedAreaClient* g_shared_area_client = nullptr;
