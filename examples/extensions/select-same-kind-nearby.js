// Select objects of the same kind in a radius: adds to the selection every
// object of the selected object's kind within 10 units of it.
const radius = 10;

editor.registerAction("select-same-kind-nearby", {
    text: "Select Same Kind Nearby",
    shortcut: "Ctrl+Alt+K",
    run() {
        const selected = editor.selection;
        if (selected.length === 0) {
            console.warn("Select an object first.");
            return;
        }
        const centre = selected[0].position;
        const kind = selected[0].kind;
        const near = map.objectsOfKind(kind).filter(o => {
            const p = o.position;
            const dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
            return dx * dx + dy * dy + dz * dz <= radius * radius;
        });
        editor.selection = near;
        print("Selected " + near.length + " of kind " + kind + " within " + radius + " units.");
    }
});
