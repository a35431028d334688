// Export positions as CSV: File > Export As > "Positions as CSV", or on the
// command line: velmap export --format csv MAP.velMap OUT.csv
function quoted(text) {
    return /[",\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

editor.registerMapFormat("csv", {
    description: "Positions as CSV",
    extension: "csv",
    write(map) {
        const lines = ["id,kind,name,x,y,z,yaw,pitch,roll"];
        for (const o of map.objects) {
            const p = o.position, r = o.rotation;
            lines.push([o.id, quoted(o.kind), quoted(o.name), p.x, p.y, p.z, r.yaw, r.pitch, r.roll].join(","));
        }
        return lines.join("\n") + "\n";
    }
});
