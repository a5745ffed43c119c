// The play field's level loading and course recycling.
#include "Game/GameLayer.h"

// Until the level is read a field has no course: the ball falls freely.
void GameLayer::initLevels() {}
