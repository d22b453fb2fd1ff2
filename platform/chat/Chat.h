#pragma once
// The chat service's client API and its in-process service.
#include "platform/chat/Client.h"
#include "platform/chat/ConnectionBehavior.h"
#include "platform/chat/Directory.h"
#include "platform/chat/MemoryDirectory.h"
#include "platform/chat/MessageHandler.h"
#include "platform/chat/Protocol.h"
#include "platform/chat/Records.h"
#include "platform/chat/Service.h"
#include "platform/chat/ServiceCore.h"
#include "platform/chat/Transport.h"
