// The play field's collision tests, the lost ball, the continue offer and revival.
#include "Game/GameLayer.h"

// Until these are written nothing collides and nothing dies.
void GameLayer::checkCollision() {}
void GameLayer::checkCollisionForPlayerWithBuffer() {}
void GameLayer::checkCollisionForPlayerWithObjects() {}
void GameLayer::playerDie() {}
void GameLayer::revivePlayer() {}
void GameLayer::showPopupContinue() {}
