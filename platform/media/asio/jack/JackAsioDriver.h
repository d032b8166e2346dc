// The JACK audio driver: a JACK client with two ports each way, one buffer switch per process
// callback. Library zep_media_jack, linked only by the driver module and its tests.
#pragma once

#include "platform/media/asio/AsioDriver.h"

namespace media {

// Creates the driver with one reference; it connects to the server in Init.
IAsio* CreateJackAsioDriver();

}  // namespace media
