#pragma once
// Everything of the networking client and the in-process service.
#include "platform/net/Client.h"
#include "platform/net/ErrorCode.h"
#include "platform/net/Service.h"
