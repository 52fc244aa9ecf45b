// Scene nodes: transforms along the parent chain, reparenting, activity, components.
//
// World transforms are cached per node and dropped for a node and its descendants when it moves: a hit
// test over every collider then costs one matrix product per node that moved since the last one, instead
// of a walk with sines and cosines up every chain.
#include "host/Node.h"

#include "host/Scene.h"
#include "host/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace Tindra::Host {

namespace {

constexpr float DegToRad = std::numbers::pi_v<float> / 180.f;
constexpr float RadToDeg = 180.f / std::numbers::pi_v<float>;

struct Mat3
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Mat3 operator*(const Mat3& o) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Vec3 operator*(Vec3 v) const
    {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Mat3 Transposed() const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[j][i];
        return r;
    }
    bool NearlyEquals(const Mat3& o) const
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::abs(m[i][j] - o.m[i][j]) > 1e-6f)
                    return false;
        return true;
    }
};

// z first, then x, then y: R = Ry · Rx · Rz acting on column vectors.
Mat3 RotationOf(Vec3 degrees)
{
    if (degrees.x == 0.f && degrees.y == 0.f && degrees.z == 0.f)
        return {}; // nearly every node on the table: no trigonometry
    const float cx = std::cos(degrees.x * DegToRad), sx = std::sin(degrees.x * DegToRad);
    const float cy = std::cos(degrees.y * DegToRad), sy = std::sin(degrees.y * DegToRad);
    const float cz = std::cos(degrees.z * DegToRad), sz = std::sin(degrees.z * DegToRad);
    Mat3 r;
    r.m[0][0] = cy * cz + sy * sx * sz;
    r.m[0][1] = -cy * sz + sy * sx * cz;
    r.m[0][2] = sy * cx;
    r.m[1][0] = cx * sz;
    r.m[1][1] = cx * cz;
    r.m[1][2] = -sx;
    r.m[2][0] = -sy * cz + cy * sx * sz;
    r.m[2][1] = sy * sz + cy * sx * cz;
    r.m[2][2] = cy * cx;
    return r;
}

float CleanAngle(float degrees)
{
    // (-180, 180], and float noise around zero snapped away so that a tween back to 0 does not spin.
    degrees = std::remainder(degrees, 360.f);
    if (degrees <= -180.f)
        degrees += 360.f;
    if (std::abs(degrees) < 1e-4f)
        degrees = 0;
    return degrees;
}

Vec3 EulerOf(const Mat3& r)
{
    const float sx = std::clamp(-r.m[1][2], -1.f, 1.f);
    const float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {
        // Gimbal lock: y and z turn about the same axis; put it all in z.
        y = 0;
        z = std::atan2(-r.m[0][1], r.m[0][0]);
    }
    return {CleanAngle(x * RadToDeg), CleanAngle(y * RadToDeg), CleanAngle(z * RadToDeg)};
}

bool IsZero(Vec3 degrees)
{
    return degrees.x == 0.f && degrees.y == 0.f && degrees.z == 0.f;
}

Mat3 WorldRotationOf(const Node* node)
{
    Mat3 r;
    if (!node || node->IsWorldUnrotated())
        return r;
    for (; node; node = node->Parent())
        r = RotationOf(node->LocalEulerAngles()) * r;
    return r;
}

float SafeRatio(float world, float parent, float fallback)
{
    return std::abs(parent) > 1e-12f ? world / parent : fallback;
}

float SafeInverse(float v)
{
    return std::abs(v) > 1e-12f ? 1.f / v : 0.f;
}

} // namespace

// ---- Components ----------------------------------------------------------------------------------------

Sprite::Sprite(Node& node) : _node(node)
{
    Scene::Register(this);
}
Sprite::~Sprite()
{
    Scene::Unregister(this);
}
TextLabel::TextLabel(Node& node) : _node(node)
{
    Scene::Register(this);
}
TextLabel::~TextLabel()
{
    Scene::Unregister(this);
}
Mesh::Mesh(Node& node) : _node(node)
{
    Scene::Register(this);
}
Mesh::~Mesh()
{
    Scene::Unregister(this);
}
BoxCollider::BoxCollider(Node& node) : _node(node)
{
    Scene::Register(this);
}
BoxCollider::~BoxCollider()
{
    Scene::Unregister(this);
}

void BoxCollider::SetSize(Vec2 size)
{
    if (size.x == _size.x && size.y == _size.y)
        return;
    _size = size;
    Scene::ColliderMoved(*this);
}
void BoxCollider::SetOffset(Vec2 offset)
{
    if (offset.x == _offset.x && offset.y == _offset.y)
        return;
    _offset = offset;
    Scene::ColliderMoved(*this);
}
// A layout sets the rank and the enabled flag of every card again: only a real change reaches the scene.
void BoxCollider::SetEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    Scene::ColliderChanged(*this);
}
void BoxCollider::SetPriority(int priority)
{
    if (priority == _priority)
        return;
    _priority = priority;
    Scene::ColliderChanged(*this);
}
void BoxCollider::SetSortingOrder(int sortingOrder)
{
    if (sortingOrder == _sortingOrder)
        return;
    _sortingOrder = sortingOrder;
    Scene::ColliderChanged(*this);
}
void BoxCollider::SetReceiver(ITouchInput* receiver)
{
    if (receiver == _receiver)
        return;
    _receiver = receiver;
    Scene::ColliderChanged(*this);
}

// The box stays axis-aligned in the world: a rotation moves its centre (through the offset) but does
// not turn it. Table colliders are never rotated about z; a y-rotation (a card flip) keeps the full box.
BoxCollider::WorldBox BoxCollider::ComputeWorldBox() const
{
    const Vec3 centre = _node.TransformPoint(Vec3(_offset));
    const Vec3 scale = _node.LossyScale();
    return {{centre.x, centre.y}, {std::abs(_size.x * scale.x) * 0.5f, std::abs(_size.y * scale.y) * 0.5f}};
}

bool BoxCollider::ContainsWorldPoint(Vec2 worldPoint) const
{
    return ComputeWorldBox().Contains(worldPoint);
}

// ---- Node ----------------------------------------------------------------------------------------------

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node()
{
    Tweens::NodeDestroyed(*this);
    // Children are owned elsewhere: they stay where they are on screen.
    const std::vector<Node*> children = _children;
    for (Node* child : children)
        child->SetParent(nullptr, true);
    if (_parent)
        std::erase(_parent->_children, this);
    _parent = nullptr;
    _collider.reset();
    _mesh.reset();
    _text.reset();
    _sprite.reset();
    Scene::MarkDirty();
}

void Node::SetParent(Node* parent, bool keepWorld)
{
    if (parent == _parent)
        return;
    for (const Node* p = parent; p; p = p->_parent) {
        assert(p != this && "SetParent would make a node its own ancestor; detach the other node first");
        if (p == this)
            return;
    }

    Vec3 worldPosition, worldScale;
    Mat3 worldRotation, oldParentRotation;
    if (keepWorld) {
        worldPosition = Position();
        worldScale = LossyScale();
        worldRotation = WorldRotationOf(this);
        oldParentRotation = WorldRotationOf(_parent);
    }

    if (_parent)
        std::erase(_parent->_children, this);
    _parent = parent;
    if (_parent)
        _parent->_children.push_back(this);
    TransformChanged();
    ActivityChanged();

    if (keepWorld) {
        const Mat3 parentRotation = WorldRotationOf(_parent);
        // Under an unchanged parent rotation (the usual case: unrotated piles) the Euler angles stay
        // exactly as they were instead of making a round trip through a matrix.
        if (!parentRotation.NearlyEquals(oldParentRotation))
            _localEuler = EulerOf(parentRotation.Transposed() * worldRotation);
        // The cached product, formed the same way as this node's worldScale above: a walk up a column's
        // chain of cards for every reparented card was a large part of a layout.
        const Vec3 parentScale = _parent ? _parent->LossyScale() : Vec3{1, 1, 1};
        _localScale = {SafeRatio(worldScale.x, parentScale.x, _localScale.x),
                       SafeRatio(worldScale.y, parentScale.y, _localScale.y),
                       SafeRatio(worldScale.z, parentScale.z, _localScale.z)};
        _localPosition = _parent ? _parent->InverseTransformPoint(worldPosition) : worldPosition;
    }
    Scene::MarkDirty();
}

int Node::SiblingIndex() const
{
    if (!_parent)
        return 0;
    const auto& siblings = _parent->_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

bool Node::ActiveInHierarchy() const
{
    if (!_activeValid) {
        _activeInHierarchy = _active && (!_parent || _parent->ActiveInHierarchy());
        _activeValid = true;
    }
    return _activeInHierarchy;
}

void Node::ActivityChanged()
{
    if (!_activeValid)
        return; // its descendants are dirty already
    _activeValid = false;
    if (_collider)
        Scene::ColliderActivityChanged(*_collider);
    for (Node* child : _children)
        child->ActivityChanged();
}

void Node::SetActive(bool active)
{
    if (_active == active)
        return;
    _active = active;
    ActivityChanged();
    Scene::MarkDirty();
}

void Node::SetLocalPosition(Vec3 p)
{
    // A layout sets every card of a pile again; one that stays put keeps the world transforms of the
    // cards hanging under it.
    if (p == _localPosition)
        return;
    _localPosition = p;
    TransformChanged();
    Scene::MarkDirty();
}

void Node::SetLocalEulerAngles(Vec3 degrees)
{
    _localEuler = degrees;
    TransformChanged();
    Scene::MarkDirty();
}

void Node::SetLocalScale(Vec3 s)
{
    _localScale = s;
    TransformChanged();
    Scene::MarkDirty();
}

Vec3 Node::Position() const
{
    return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Node::SetPosition(Vec3 world)
{
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

void Node::TransformChanged()
{
    if (!_world.valid)
        return; // its descendants are dirty already
    _world.valid = false;
    if (_collider)
        Scene::ColliderMoved(*_collider);
    for (Node* child : _children)
        child->TransformChanged();
}

const Node::WorldCache& Node::World() const
{
    if (_world.valid)
        return _world;
    const WorldCache* parent = _parent ? &_parent->World() : nullptr;
    if (IsZero(_localEuler) && (!parent || parent->unrotated)) {
        // Nearly every node on the table: both matrices are diagonal, so the product below reduces to
        // the products of the scales (the same values, without the zero terms).
        const Vec3 scale = parent ? Vec3{parent->scale.x * _localScale.x, parent->scale.y * _localScale.y,
                                         parent->scale.z * _localScale.z}
                                  : _localScale;
        _world.origin = parent ? Vec3{parent->linear[0][0] * _localPosition.x + parent->origin.x,
                                      parent->linear[1][1] * _localPosition.y + parent->origin.y,
                                      parent->linear[2][2] * _localPosition.z + parent->origin.z}
                               : _localPosition;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                _world.linear[i][j] = 0.f;
        _world.linear[0][0] = scale.x;
        _world.linear[1][1] = scale.y;
        _world.linear[2][2] = scale.z;
        _world.scale = scale;
        _world.unrotated = true;
        _world.valid = true;
        return _world;
    }
    Mat3 local = RotationOf(_localEuler);
    for (int i = 0; i < 3; ++i) {
        local.m[i][0] *= _localScale.x;
        local.m[i][1] *= _localScale.y;
        local.m[i][2] *= _localScale.z;
    }
    Mat3 linear = local;
    Vec3 origin = _localPosition;
    Vec3 scale = _localScale;
    bool unrotated = IsZero(_localEuler);
    if (parent) {
        const WorldCache& p = *parent;
        unrotated = unrotated && p.unrotated;
        Mat3 parentLinear;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                parentLinear.m[i][j] = p.linear[i][j];
        linear = parentLinear * local;
        origin = parentLinear * _localPosition + p.origin;
        scale = {p.scale.x * _localScale.x, p.scale.y * _localScale.y, p.scale.z * _localScale.z};
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            _world.linear[i][j] = linear.m[i][j];
    _world.origin = origin;
    _world.scale = scale;
    _world.unrotated = unrotated;
    _world.valid = true;
    return _world;
}

Vec3 Node::LossyScale() const
{
    return World().scale;
}

Vec3 Node::TransformPoint(Vec3 local) const
{
    const WorldCache& w = World();
    if (w.unrotated) // the zero terms left out
        return {w.linear[0][0] * local.x + w.origin.x, w.linear[1][1] * local.y + w.origin.y,
                w.linear[2][2] * local.z + w.origin.z};
    return {w.linear[0][0] * local.x + w.linear[0][1] * local.y + w.linear[0][2] * local.z + w.origin.x,
            w.linear[1][0] * local.x + w.linear[1][1] * local.y + w.linear[1][2] * local.z + w.origin.y,
            w.linear[2][0] * local.x + w.linear[2][1] * local.y + w.linear[2][2] * local.z + w.origin.z};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const
{
    if (const WorldCache& w = World(); w.unrotated)
        return {(world.x - w.origin.x) * SafeInverse(w.scale.x), (world.y - w.origin.y) * SafeInverse(w.scale.y),
                (world.z - w.origin.z) * SafeInverse(w.scale.z)};
    const Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    const Vec3 rotated = RotationOf(_localEuler).Transposed() * (inParent - _localPosition);
    // A zero scale flattens an axis: the point maps onto the plane, not to infinity.
    return {rotated.x * SafeInverse(_localScale.x), rotated.y * SafeInverse(_localScale.y),
            rotated.z * SafeInverse(_localScale.z)};
}

Sprite& Node::AddSprite()
{
    if (!_sprite)
        _sprite = std::make_unique<Sprite>(*this);
    Scene::MarkDirty();
    return *_sprite;
}

TextLabel& Node::AddText()
{
    if (!_text)
        _text = std::make_unique<TextLabel>(*this);
    Scene::MarkDirty();
    return *_text;
}

Mesh& Node::AddMesh()
{
    if (!_mesh)
        _mesh = std::make_unique<Mesh>(*this);
    Scene::MarkDirty();
    return *_mesh;
}

BoxCollider& Node::AddCollider()
{
    if (!_collider)
        _collider = std::make_unique<BoxCollider>(*this);
    return *_collider;
}

// Inactive nodes are included: fading a group includes the parts that are hidden right now.
void Node::CollectSprites(std::vector<Sprite*>& out)
{
    if (_sprite)
        out.push_back(_sprite.get());
    for (Node* child : _children)
        child->CollectSprites(out);
}

void Node::CollectTexts(std::vector<TextLabel*>& out)
{
    if (_text)
        out.push_back(_text.get());
    for (Node* child : _children)
        child->CollectTexts(out);
}

Node* Node::Find(const std::string& name)
{
    for (Node* child : _children) {
        if (child->_name == name)
            return child;
        if (Node* found = child->Find(name))
            return found;
    }
    return nullptr;
}

} // namespace Tindra::Host
