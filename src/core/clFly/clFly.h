// The ladybug: motion model, sprite set, frame compositing and window logic.
#pragma once

#include "FrameCompositor.h"
#include "FramePng.h"
#include "SpriteSet.h"
