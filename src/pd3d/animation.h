#pragma once
// How the hierarchical draw moves SUN, SHADOW, SHADOW LINK and ZSHADOW
// objects along their chains (and puts them back).
// A ZSHADOW's BuildZShadowAnimated (zshadow.h) runs inside
// PrepareZShadowAnimated, with the light's translation A already moved by its
// chain and its angles B less the angles of its chain's root.

#include <cstdint>

#include "pd3d/records.h"

struct SetTime;  // object_kinds.h

void PrepareZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void RestoreZShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void TransformSunAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void RestoreSunAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void TransformShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void RestoreShadowAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
void TransformShadowLinkAnimated(pd3d_object& set, int32_t objectIndex, const SetTime& at);
