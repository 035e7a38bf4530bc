// Reads scripts as acorn parses them, for the oracles: given a JSON list of
// [source, goal] pairs on stdin ("script" or "module"), writes a JSON list
// of their syntax trees without positions (start, end, loc, range, raw
// kept only for literals' values), or ["error", message] where acorn cannot
// parse one. acorn is pinned in package-lock.json.
import { parse } from "acorn";

const input = JSON.parse(await new Promise((resolve) => {
  let text = "";
  process.stdin.setEncoding("latin1");
  process.stdin.on("data", (chunk) => (text += chunk));
  process.stdin.on("end", () => resolve(text));
}));

// A tree as plain data: node types, names, values and children, in order.
function strip(node) {
  if (Array.isArray(node)) return node.map(strip);
  if (node === null || typeof node !== "object") {
    return typeof node === "bigint" ? `${node}n` : node;
  }
  if (node instanceof RegExp) return String(node);
  const plain = {};
  for (const [key, value] of Object.entries(node)) {
    if (key === "start" || key === "end" || key === "loc" || key === "range" || key === "raw") {
      continue;
    }
    plain[key] = strip(value);
  }
  return plain;
}

const trees = input.map(([source, goal]) => {
  try {
    return JSON.stringify(strip(parse(source, { ecmaVersion: "latest", sourceType: goal })));
  } catch (error) {
    return JSON.stringify(["error", error.message.replace(/ \(\d+:\d+\)$/, "")]);
  }
});
process.stdout.write(JSON.stringify(trees));
