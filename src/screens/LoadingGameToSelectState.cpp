/*
 * Registers a state whose enter, update and exit do nothing.
 */
#include "screens/LoadingGameToSelectState.h"

#include "app/GameApp.h"

HB_REGISTER_STATE(LoadingGameToSelectState, 4);
