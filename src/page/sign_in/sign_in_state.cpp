#include "page/sign_in/sign_in_state.h"

#include "tools/local_storage/local_storage.h"

SignInState::SignInState() { isNoRemember.mutableValue() = LocalStorage::getBool(StorageKey::remember); }
