// The ladybug: motion model, sprite set, frame compositing and window logic.
#pragma once

#include "Application.h"
#include "FlyTimer.h"
#include "FrameCompositor.h"
#include "FramePng.h"
#include "RandomSource.h"
#include "SpriteSet.h"
#include "StepTable.h"
#include "TFlyForm.h"
