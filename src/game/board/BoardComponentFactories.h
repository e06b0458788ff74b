#pragma once

namespace tavrik {

// Registers with fw::ComponentFactory the component types the entity templates (level, fruits,
// merge effects) are written with. Parameters, all optional unless said otherwise (world units,
// degrees, seconds; colours "#RRGGBB" or "#RRGGBBAA"):
//
//   "SpriteRenderer": "sprite" (a picture name under Entities/Sprite, e.g. "fruit_3") or
//       "texture" (a logical asset path), "pixelsPerUnit" (100), "pivot" [x, y] (0..1 from the
//       bottom-left, [0.5, 0.5]), "rect" [x, y, w, h] (pixels), "size" [w, h], "color",
//       "flipX", "flipY", "enabled", "sortingLayer", "order".
//   "ShapeRenderer": "kind" ("Ellipse", "SoftEllipse", "RoundedRect"), "size", "color",
//       "cornerRadius", "enabled", "sortingLayer", "order".
//   "Rigidbody2D": "bodyType" ("Dynamic", "Kinematic", "Static"), "gravityScale", "linearDrag",
//       "angularDrag", "mass", "fixedRotation", "bullet", "allowSleep", "simulated".
//   "CircleCollider2D": "radius"; "BoxCollider2D": "size", "angle"; "PolygonCollider2D":
//       "points" (required, [[x, y], ...]); all three: "isTrigger", "friction", "bounciness",
//       "offset", "enabled".
//   "ParticleEmitter": "count", "speed" [min, max], "angle" [min, max], "lifetime" [min, max],
//       "spawnRadius", "gravity" [x, y], "drag", "size" [start, end], "startColor",
//       "endColor", "spin" [min, max], "sprite" / "texture" / "pixelsPerUnit" as above,
//       "burstOnEnable", "destroyWhenDone", "sortingLayer", "order".
//   "Animation": "clips" (clips as AnimationClip::ParseJson reads them) or "file" (a logical
//       path of such a file), "playOnEnable" (a clip name), "speed".
//   "RedLine", "FinalWarningLine": no parameters.
//   "CurveMove": "controlPoints" (node paths below this node, in order), "target" (a node path
//       below this node; this node when absent), "speed" (2), "canMove" (true).
//
// Pictures are loaded through the registry's resource component (GameEntryBase::Resource()).
// An unknown parameter, a wrong type or a missing picture throws with a clear message, which
// the entity component reports with the template's file and node. Registering again replaces
// the earlier registrations.
void RegisterBoardComponentFactories();

}  // namespace tavrik
