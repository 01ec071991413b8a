#pragma once
// The list of open objects: every loaded resource, created universe and opened
// effect type is recorded by name; what is left at shutdown is reported.

// 1, or 0 after "Too many objects!".
int Register(const char* name);
// 1, or 0 after "Object '%s' to kill not found!".
int Unregister(const char* name);
