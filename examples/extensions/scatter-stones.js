// Scatter 100 stones on the selected ground area: the stones land at random
// inside the box of the selected objects (a slab, a patch of ground), on
// its top, in one step of the edit history.
const count = 100;

// A small generator of our own, so that the same selection scatters the
// same way each time (Math.random would differ).
function generator(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state * 1664525 + 1013904223) >>> 0;
        return state / 4294967296;
    };
}

editor.registerAction("scatter-stones", {
    text: "Scatter 100 Stones",
    run() {
        const area = editor.selection;
        if (area.length === 0) {
            console.warn("Select the ground to scatter on first.");
            return;
        }
        let minX = Infinity, maxX = -Infinity, minZ = Infinity, maxZ = -Infinity, top = -Infinity;
        for (const o of area) {
            const box = o.bounds;
            minX = Math.min(minX, box.min.x);
            maxX = Math.max(maxX, box.max.x);
            minZ = Math.min(minZ, box.min.z);
            maxZ = Math.max(maxZ, box.max.z);
            top = Math.max(top, box.max.y);
        }
        const random = generator(area[0].id);
        const stones = transaction("Scatter Stones", () => {
            const made = [];
            for (let i = 0; i < count; ++i) {
                made.push(map.addObject(random() < 0.2 ? "Nature/Stones/Boulder" : "Nature/Stones/Pebble", {
                    position: {x: minX + random() * (maxX - minX), y: top, z: minZ + random() * (maxZ - minZ)},
                    rotation: {yaw: random() * 360, pitch: 0, roll: 0},
                    scale: 0.5 + random(),
                }));
            }
            return made;
        });
        editor.selection = stones;
    }
});
