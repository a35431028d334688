// The API scripts see, built in JavaScript over the engine calls
// (ScriptApi, "api") and the runtime's own (ScriptRuntime, "runtime").
#include "script/ScriptPrelude.h"

namespace vel::script
{

// Must stay a single function expression: the runtime evaluates this text and calls the result
// with the engine calls and itself. Objects of one list share a Snapshot, and their getters for
// kind, name, position, rotation and scale read its rows while its generation equals the global
// one; otherwise they ask the engine by id. A setter for a value the snapshot holds therefore has
// to patch the row or call changed(), or later reads return the old value. A row of `values` is
// ten floats, so the scale of row 2 starts at 2 * 10 + 7 = 27.
const char* const Prelude = R"JS(
(function (engineCalls, runtime) {
"use strict";

// Each look-up of a method on the engine's object makes a new function
// object: looked up once here, the calls allocate nothing.
const api = {};
for (const name of Object.keys(Object.getPrototypeOf(engineCalls)).concat(Object.keys(engineCalls)))
    if (typeof engineCalls[name] === "function")
        api[name] = engineCalls[name];

function number(v, what) {
    const n = Number(v);
    if (!Number.isFinite(n))
        throw new TypeError(what + " must be a finite number, not " + v);
    return n;
}

function triple(v, names, what) {
    if (Array.isArray(v) && v.length === 3)
        return [number(v[0], what), number(v[1], what), number(v[2], what)];
    if (v === null || typeof v !== "object")
        throw new TypeError(what + " needs {" + names.join(", ") + "}");
    return names.map(n => number(v[n], what + "." + n));
}

function idOf(item, what) {
    const id = item !== null && typeof item === "object" ? item.id : item;
    if (!Number.isInteger(id) || id < 1 || id > 4294967295)
        throw new TypeError(what + ": " + item + " is no object or object id");
    return id;
}

// Objects or ids as the engine takes them: an ArrayBuffer of 32-bit ids.
function idBuffer(list, what) {
    if (list instanceof Uint32Array)
        return list.slice().buffer;
    if (!Array.isArray(list))
        list = [list];
    const out = new Uint32Array(list.length);
    for (let i = 0; i < list.length; ++i)
        out[i] = idOf(list[i], what);
    return out.buffer;
}

// What the objects of one list (map.objects, a selection...) read, in one
// call for all: valid until the script changes the map otherwise than by
// these objects' own position, scale and name (which write it too). Only
// the newest list's is valid, and none after a run began.
let generation = 0;
function changed() { ++generation; }

class Snapshot {
    constructor(ids) {
        changed();
        this.ids = ids;
        this.generation = generation;
        this.values = null; // ten a row: position, rotation as kept, scale
        this.angles = null; // three a row: yaw, pitch, roll
        this.text = null;
    }
    place() {
        if (this.values === null)
            this.values = f32(api.placements(this.ids.buffer));
        return this.values;
    }
    turns() {
        if (this.angles === null)
            this.angles = f64(api.rotations(this.ids.buffer));
        return this.angles;
    }
    texts() {
        if (this.text === null) {
            const t = api.texts(this.ids.buffer);
            this.text = { names: t.names, kinds: u32(t.kinds), kindKeys: t.kindKeys };
        }
        return this.text;
    }
}

// The engine hands an empty list over as no buffer at all.
function u32(buffer) { return buffer ? new Uint32Array(buffer) : new Uint32Array(0); }
function f64(buffer) { return buffer ? new Float64Array(buffer) : new Float64Array(0); }
function f32(buffer) { return buffer ? new Float32Array(buffer) : new Float32Array(0); }

function objectsOf(buffer) {
    const ids = u32(buffer);
    const snapshot = new Snapshot(ids);
    const out = new Array(ids.length);
    for (let i = 0; i < ids.length; ++i)
        out[i] = new MapObject(ids[i], snapshot, i);
    return out;
}

// The list's snapshot while it holds the object's values, else null.
function listed(object) {
    const s = object._snapshot;
    return s !== undefined && s.generation === generation ? s : null;
}

function textsOf(object) {
    const s = listed(object);
    return s !== null ? s.texts() : null;
}

// The snapshot keeps 32-bit floats, as the engine does.
function wrote(object, at, values) {
    const s = listed(object);
    if (s === null)
        changed();
    else if (s.values !== null)
        for (let k = 0; k < values.length; ++k)
            s.values[object._row * 10 + at + k] = values[k];
}

class MapObject {
    constructor(id, snapshot, row) { this.id = id; this._snapshot = snapshot; this._row = row; }
    get kind() {
        const t = textsOf(this);
        return t !== null ? t.kindKeys[t.kinds[this._row]] : api.kind(this.id);
    }
    set kind(key) { api.setKind(this.id, String(key)); changed(); }
    get name() {
        const t = textsOf(this);
        return t !== null ? t.names[this._row] : api.name(this.id);
    }
    set name(name) {
        api.setName(this.id, String(name));
        const t = textsOf(this);
        if (t !== null)
            t.names[this._row] = String(name);
    }
    get position() {
        // The most read value: listed() and place() written out, as calls
        // cost Qt's engine more than the rest of the getter.
        const s = this._snapshot;
        if (s !== undefined && s.generation === generation) {
            const v = s.values !== null ? s.values : s.place(), b = this._row * 10;
            return { x: v[b], y: v[b + 1], z: v[b + 2] };
        }
        const v = f64(api.placement(this.id));
        return { x: v[0], y: v[1], z: v[2] };
    }
    set position(v) {
        const p = triple(v, ["x", "y", "z"], "position");
        api.setPosition(this.id, p[0], p[1], p[2]);
        wrote(this, 0, p);
    }
    get rotation() {
        const s = listed(this);
        if (s !== null) {
            const v = s.turns(), b = this._row * 3;
            return { yaw: v[b], pitch: v[b + 1], roll: v[b + 2] };
        }
        const v = f64(api.placement(this.id));
        return { yaw: v[3], pitch: v[4], roll: v[5] };
    }
    set rotation(v) {
        const r = triple(v, ["yaw", "pitch", "roll"], "rotation");
        api.setRotation(this.id, r[0], r[1], r[2]);
        changed(); // kept as a quaternion: read back as the engine has it
    }
    get scale() {
        const s = listed(this);
        if (s !== null) {
            const v = s.place(), b = this._row * 10 + 7;
            return { x: v[b], y: v[b + 1], z: v[b + 2] };
        }
        const v = f64(api.placement(this.id));
        return { x: v[6], y: v[7], z: v[8] };
    }
    set scale(v) {
        const s = typeof v === "number" ? [v, v, v] : triple(v, ["x", "y", "z"], "scale");
        api.setScale(this.id, s[0], s[1], s[2]);
        wrote(this, 7, s);
    }
    get bounds() {
        const b = api.bounds(this.id);
        return { min: { x: b[0], y: b[1], z: b[2] }, max: { x: b[3], y: b[4], z: b[5] } };
    }
    get layer() { return api.layer(this.id); }
    set layer(l) { api.setLayer(this.id, typeof l === "object" && l !== null ? l.id : number(l, "layer")); }
    get hidden() { return api.hidden(this.id); }
    set hidden(on) { api.setHidden(this.id, !!on); }
    get locked() { return api.locked(this.id); }
    set locked(on) { api.setLocked(this.id, !!on); }
    get properties() { return api.properties(this.id); }
    get propertyTypes() { return api.propertyTypes(this.id); }
    setProperty(name, value, type) { api.setProperty(this.id, String(name), value, type === undefined ? "" : String(type)); }
    removeProperty(name) { api.removeProperty(this.id, String(name)); }
    remove() { api.removeObject(this.id); changed(); }
    get exists() { return api.hasObject(this.id); }
    toString() { return "object " + this.id + " \"" + this.name + "\""; }
    toJSON() {
        return { id: this.id, kind: this.kind, name: this.name, position: this.position, rotation: this.rotation,
                 scale: this.scale, layer: this.layer, properties: this.properties };
    }
}

const settable = ["name", "position", "rotation", "scale", "layer", "hidden", "locked"];
function assign(object, values) {
    for (const key of Object.keys(values)) {
        if (key === "properties")
            for (const name of Object.keys(values.properties))
                object.setProperty(name, values.properties[name]);
        else if (settable.includes(key))
            object[key] = values[key];
        else
            throw new TypeError("an object has no value \"" + key + "\" to set");
    }
    return object;
}

class WayPoint {
    constructor(number) { Object.defineProperty(this, "number", { value: number, enumerable: true }); }
    get position() { const w = api.wayPoint(this.number); return { x: w[0], y: w[1], z: w[2] }; }
    set position(v) { const p = triple(v, ["x", "y", "z"], "position"); api.setWayPointPosition(this.number, p[0], p[1], p[2]); }
    get parameter() { return api.wayPoint(this.number)[3]; }
    set parameter(v) { api.setWayPointParameter(this.number, number(v, "parameter")); }
    remove() { api.removeWayPoint(this.number); }
    toString() { return "waypoint " + this.number; }
    toJSON() { return { number: this.number, position: this.position, parameter: this.parameter }; }
}

class Path {
    constructor(index) { Object.defineProperty(this, "index", { value: index, enumerable: true }); }
    get waypoints() { return api.pathNodes(this.index).map(n => new WayPoint(n)); }
    remove() { api.removePath(this.index); }
    toString() { return "path " + this.index; }
    toJSON() { return { index: this.index, waypoints: api.pathNodes(this.index) }; }
}

function numberOf(w) { return typeof w === "object" && w !== null ? w.number : number(w, "waypoint"); }

const map = Object.freeze({
    get objectCount() { return api.objectCount(); },
    get objects() { return objectsOf(api.objectIds()); },
    object(id) { return Number.isInteger(id) && api.hasObject(id) ? new MapObject(id) : null; },
    objectsOfKind(kind) { return objectsOf(api.objectsOfKind(String(kind))); },
    addObject(kind, values) {
        changed();
        const object = new MapObject(api.createObject(String(kind)));
        return values ? assign(object, values) : object;
    },
    removeObject(object) { api.removeObject(idOf(object, "removeObject")); changed(); },
    moveObjects(objects, offset) {
        const d = triple(offset, ["x", "y", "z"], "offset");
        api.moveObjects(idBuffer(objects, "moveObjects"), d[0], d[1], d[2]);
        changed();
    },
    get layers() { return api.layers(); },
    addLayer(name) { return api.addLayer(String(name)); },
    get waypoints() { return api.wayPointNumbers().map(n => new WayPoint(n)); },
    waypoint(n) { return api.wayPointNumbers().includes(n) ? new WayPoint(n) : null; },
    addWaypoint(position) {
        const p = triple(position, ["x", "y", "z"], "position");
        return new WayPoint(api.addWayPoint(p[0], p[1], p[2]));
    },
    removeWaypoint(w) { api.removeWayPoint(numberOf(w)); },
    get paths() { const n = api.pathCount(); const out = []; for (let i = 0; i < n; ++i) out.push(new Path(i)); return out; },
    addPath(waypoints) {
        if (!Array.isArray(waypoints))
            throw new TypeError("addPath needs an array of waypoints");
        return new Path(api.addPath(waypoints.map(numberOf)));
    },
    removePath(path) { api.removePath(typeof path === "object" && path !== null ? path.index : number(path, "path")); },
    toString() { return "map of " + api.objectCount() + " objects"; },
});

const library = Object.freeze({
    get kinds() { return api.kinds(); },
    get groups() { return api.groups(); },
});

class Signal {
    constructor(name) { this.name = name; this.handlers = []; }
    connect(handler) {
        if (typeof handler !== "function")
            throw new TypeError(this.name + ".connect needs a function");
        this.handlers.push(handler);
        runtime.listen(this.name, 1);
    }
    disconnect(handler) {
        const at = this.handlers.indexOf(handler);
        if (at >= 0) {
            this.handlers.splice(at, 1);
            runtime.listen(this.name, -1);
        }
    }
}

const signals = {};
for (const name of ["mapOpened", "mapSaved", "mapClosed", "selectionChanged", "objectAdded", "objectRemoved"])
    signals[name] = new Signal(name);

const actions = new Map(), formats = new Map();

function text(v) { return typeof v === "string" ? v : JSON.stringify(v); }

const editor = Object.freeze(Object.assign({
    get hasWindow() { return api.hasSelection(); },
    get selection() { return objectsOf(api.selection()); },
    set selection(list) { api.select(idBuffer(list === null || list === undefined ? [] : list, "selection")); },
    registerAction(id, action) {
        if (typeof id !== "string" || id === "")
            throw new TypeError("registerAction needs an id");
        if (action === null || typeof action !== "object" || typeof action.run !== "function")
            throw new TypeError("action \"" + id + "\" needs a run function");
        actions.set(id, { id: id, text: String(action.text || id), shortcut: String(action.shortcut || ""),
                          run: action.run, file: runtime.currentFile() });
    },
    registerMapFormat(name, format) {
        if (typeof name !== "string" || name === "")
            throw new TypeError("registerMapFormat needs a name");
        if (format === null || typeof format !== "object" || typeof format.write !== "function")
            throw new TypeError("map format \"" + name + "\" needs a write function");
        formats.set(name, { name: name, description: String(format.description || name),
                            extension: String(format.extension || "txt").replace(/^\./, ""),
                            write: format.write, file: runtime.currentFile() });
    },
}, signals));

const console = Object.freeze({
    log(...items) { api.print(items.map(text).join(" "), false); },
    info(...items) { api.print(items.map(text).join(" "), false); },
    warn(...items) { api.print(items.map(text).join(" "), true); },
    error(...items) { api.print(items.map(text).join(" "), true); },
});

function transaction(name, fn) {
    if (typeof fn !== "function")
        throw new TypeError("transaction needs a name and a function");
    // The runtime opens the step; a throw comes back as {error} so that
    // the runtime can take the step back before passing it on.
    const outcome = runtime.transaction(String(name || ""), () => {
        try {
            return { value: fn() };
        } catch (e) {
            return { error: e };
        }
    });
    if ("error" in outcome) {
        changed(); // taken back: the lists' values are no more
        throw outcome.error;
    }
    return outcome.value;
}

// What the runtime calls.
const hooks = {
    changed: changed,
    // Runs fn turning a thrown value into an Error (so that C++ sees it).
    guard(fn, ...args) {
        try {
            return fn(...args);
        } catch (e) {
            throw e instanceof Error ? e : new Error(text(e));
        }
    },
    emit(name, arg) {
        const value = name === "objectAdded" ? new MapObject(arg) : arg;
        for (const handler of signals[name].handlers.slice()) {
            try {
                handler(value);
            } catch (e) {
                api.print(hooks.errorText(e), true);
            }
        }
    },
    errorText(e) {
        if (e instanceof Error && e.fileName)
            return e.fileName + ":" + e.lineNumber + ": " + e.message;
        return String(e);
    },
    actions() { return Array.from(actions.values(), a => ({ id: a.id, text: a.text, shortcut: a.shortcut, file: a.file })); },
    runAction(id) {
        const a = actions.get(id);
        if (!a)
            throw new Error("no action \"" + id + "\"");
        return a.run();
    },
    formats() {
        return Array.from(formats.values(), f => ({ name: f.name, description: f.description, extension: f.extension,
                                                    file: f.file }));
    },
    write(name) {
        const f = formats.get(name);
        if (!f)
            throw new Error("no map format \"" + name + "\"");
        const out = f.write(map);
        if (typeof out !== "string")
            throw new TypeError("map format \"" + name + "\": write must return the file's text");
        return out;
    },
    show(value) {
        if (value === undefined)
            return "";
        if (typeof value === "string")
            return JSON.stringify(value);
        if (typeof value === "function")
            return "function " + (value.name || "");
        if (value !== null && typeof value === "object" && !Array.isArray(value) && value.toString !== Object.prototype.toString && !(value instanceof MapObject) && !(value instanceof WayPoint))
            return String(value);
        try {
            const json = JSON.stringify(value);
            return json === undefined ? String(value) : json;
        } catch (e) {
            return String(value);
        }
    },
};

const script = Object.freeze({ get args() { return runtime.arguments(); } });

const names = { map, library, editor, console, transaction, script, print: console.log,
                MapObject, WayPoint, Path };
return { hooks: hooks, names: names };
})
)JS";

} // namespace vel::script
