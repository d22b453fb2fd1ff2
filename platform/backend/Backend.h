#pragma once
#include "platform/backend/Client.h"
#include "platform/backend/Directory.h"
#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Service.h"
