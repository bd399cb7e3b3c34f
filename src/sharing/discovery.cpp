// Finding peers on the local network comes with the sharing protocol.
#include "pemmo1.h"

void TPemmo1::FindList() {}
