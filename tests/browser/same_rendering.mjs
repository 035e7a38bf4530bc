// Checks that headless Chromium shows each page exactly as before it was
// compacted: the same visible text, scroll size, stylesheets as the CSS
// object model writes them, computed style and box of every element, and
// full-page screenshot, pixel for pixel.
//
//   node same_rendering.mjs [--report-only] [--best|--both] SKARVEL STEP FOLDER...
//   node same_rendering.mjs --tree [--best|--both] SKARVEL FOLDER SITE
//
// Every STEP-th page of each folder (by name) is copied to a work folder,
// compacted there with SKARVEL (which leaves the original beside it as its
// backup, so relative links resolve alike), and both are loaded from file://
// with JavaScript off, a 1024x768 viewport at scale 1, and no network, by
// one browser for each core. A difference in pixels alone is loaded again in
// fresh tabs and counts only if it comes back. Prints each page that differs and "N pages, M differ";
// exits 1 when any differs, unless --report-only is given (for the generated
// pages, where a few known differences remain). --best compacts at the best
// level; --both compacts one copy at each level and compares both with the
// one original, which is loaded once. With --tree, FOLDER is copied whole,
// stylesheets and all, and the site in it, SITE, is compacted with -r; every
// page of the site is compared.
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const flag = (name) => args[0] === name && args.shift() !== undefined;
const reportOnly = flag("--report-only");
const tree = flag("--tree");
const best = { name: "best level", flags: ["--best"] };
const standard = { name: "default level", flags: [] };
const levels = flag("--best") ? [best] : flag("--both") ? [standard, best] : [standard];
const [skarvel, stepText, ...folders] = args;
const step = tree ? 1 : Number(stepText);
if (!skarvel || !(step >= 1) || folders.length === 0) {
  console.error("usage: node same_rendering.mjs SKARVEL STEP FOLDER...");
  process.exit(2);
}

// Each level compacts its own copy of the pages, in a folder of its own.
const work = mkdtempSync(join(tmpdir(), "skarvel-browser-"));
for (const [i, level] of levels.entries()) {
  level.folder = join(work, String(i));
  mkdirSync(level.folder);
}
const names = [];
if (tree) {
  // The folder whole; the site's pages, as paths from the work folder.
  const [site] = folders;
  for (const level of levels) cpSync(stepText, level.folder, { recursive: true });
  const pagesIn = (folder) =>
    readdirSync(join(levels[0].folder, folder), { withFileTypes: true }).flatMap((entry) => {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return pagesIn(path);
      return /\.html?$/i.test(entry.name) ? [path] : [];
    });
  names.push(...pagesIn(site).sort());
  for (const level of levels) {
    execFileSync(skarvel, ["-q", "-r", ...level.flags, "--", site], { cwd: level.folder });
  }
}
for (const folder of tree ? [] : folders) {
  const pages = readdirSync(folder)
    .filter((name) => statSync(join(folder, name)).isFile())
    .sort();
  for (let i = 0; i < pages.length; i += step) {
    // One folder's name before each page's, so that two folders cannot clash.
    const name = `${names.length}-${pages[i]}`.replace(/[^A-Za-z0-9._-]/g, "_");
    const named = /\.(html?|xhtml)$/i.test(name) ? name : `${name}.html`;
    for (const level of levels) copyFileSync(join(folder, pages[i]), join(level.folder, named));
    names.push(named);
  }
}
for (let i = 0; i < names.length && !tree; i += 200) {
  for (const level of levels) {
    execFileSync(skarvel, ["-q", ...level.flags, "--", ...names.slice(i, i + 200)], {
      cwd: level.folder,
    });
  }
}

const launch = () => puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--font-render-hinting=none",
    "--force-device-scale-factor=1",
    "--hide-scrollbars",
  ],
});

// A tab of `browser` as every page is looked at in: no JavaScript, no
// network, a 1024x768 viewport at scale 1.
async function openTab(browser) {
  const tab = await browser.newPage();
  await tab.setJavaScriptEnabled(false);
  await tab.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
  await tab.setRequestInterception(true);
  tab.on("request", (request) =>
    request.url().startsWith("file:") ? request.continue() : request.abort(),
  );
  return tab;
}

// What a reader sees of the page at `file`, loaded in `tab`. Addresses
// inside `folder`, the level's own, are written as if in one folder, so
// that the levels' copies compare with one original.
async function look(tab, file, folder) {
  await tab.goto(pathToFileURL(file).href, { waitUntil: "load", timeout: 60000 });
  const seen = await tab.evaluate(() => {
    const root = document.documentElement;
    const boxes = [];
    for (const element of document.querySelectorAll("*")) {
      const box = element.getBoundingClientRect();
      boxes.push(
        `${element.localName} ${Math.round(box.x)},${Math.round(box.y)} ` +
          `${Math.round(box.width)}x${Math.round(box.height)}`,
      );
    }
    // Every rule of every stylesheet the page can read, as the CSS object
    // model writes it, grouping and nested rules walked; and every
    // element's computed style.
    const rules = [];
    const walk = (list, depth) => {
      for (const rule of list) {
        rules.push(`${depth} ${rule.cssText}`);
        if (rule.cssRules) walk(rule.cssRules, depth + 1);
      }
    };
    for (const sheet of document.styleSheets) {
      try {
        walk(sheet.cssRules, 0);
      } catch {
        rules.push(`unreadable ${sheet.href}`);  // another origin's
      }
    }
    const computed = [];
    for (const element of document.querySelectorAll("*")) {
      const style = getComputedStyle(element);
      let all = element.localName;
      for (let i = 0; i < style.length; i++) all += `;${style.getPropertyValue(style[i])}`;
      computed.push(all);
    }
    return {
      text: document.body ? document.body.innerText : root ? root.textContent : "",
      size: root ? `${root.scrollWidth}x${root.scrollHeight}` : "",
      rules,
      computed,
      boxes,
      width: root ? root.scrollWidth : 1024,
      height: root ? root.scrollHeight : 768,
    };
  });
  const own = pathToFileURL(folder).href;
  const inOneFolder = (text) => text.replaceAll(own, "file:///pages");
  seen.rules = seen.rules.map(inOneFolder);
  seen.computed = seen.computed.map(inOneFolder);
  // Chromium takes no picture taller than 16,384 pixels; the text and
  // boxes are compared all the way down.
  const clip = { x: 0, y: 0, width: Math.max(1, Math.min(seen.width, 4096)),
                 height: Math.max(1, Math.min(seen.height, 16000)) };
  seen.picture = Buffer.from(
    await tab.screenshot({ clip, captureBeyondViewport: true, type: "png" }),
  );
  return seen;
}

// The same, in a tab opened for it alone.
async function lookInFreshTab(browser, file, folder) {
  const tab = await openTab(browser);
  try {
    return await look(tab, file, folder);
  } finally {
    await tab.close();
  }
}

// The first way in which the two looks differ, or null.
function difference(before, after) {
  if (before.text !== after.text) {
    let at = 0;
    while (before.text[at] === after.text[at]) at++;
    const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 30), at + 30));
    return `visible text at ${at}: ${around(before.text)} became ${around(after.text)}`;
  }
  if (before.size !== after.size) return `scroll size ${before.size} became ${after.size}`;
  const rules = Math.max(before.rules.length, after.rules.length);
  for (let i = 0; i < rules; i++) {
    if (before.rules[i] !== after.rules[i]) {
      return `CSS rule ${i}: ${before.rules[i]} became ${after.rules[i]}`;
    }
  }
  const elements = Math.max(before.computed.length, after.computed.length);
  for (let i = 0; i < elements; i++) {
    if (before.computed[i] !== after.computed[i]) {
      const a = (before.computed[i] ?? "").split(";");
      const b = (after.computed[i] ?? "").split(";");
      let at = 0;
      while (a[at] === b[at]) at++;
      return `computed style of element ${i} (${a[0]}), value ${at}: ${a[at]} became ${b[at]}`;
    }
  }
  const count = Math.max(before.boxes.length, after.boxes.length);
  for (let i = 0; i < count; i++) {
    if (before.boxes[i] !== after.boxes[i]) {
      return `element ${i}: ${before.boxes[i]} became ${after.boxes[i]}`;
    }
  }
  if (before.picture && after.picture && !before.picture.equals(after.picture)) {
    return "the screenshots differ";
  }
  return null;
}

const exists = (file) => {
  try {
    return statSync(file).isFile();
  } catch {
    return false;
  }
};

// What differs on the page `name`, one line for each level, looked at in
// `tab` of `browser`.
async function check(browser, tab, name) {
  const backup = join(dirname(name), `BackUp - ${basename(name)}`);
  // A level that changed nothing left no backup: it has nothing to tell.
  const changed = levels.filter((level) => exists(join(level.folder, backup)));
  if (changed.length === 0) return [];
  const first = changed[0].folder;
  const original = join(first, backup);
  const found = [];
  try {
    const before = await look(tab, original, first);
    for (const level of changed) {
      const compacted = join(level.folder, name);
      let what = difference(before, await look(tab, compacted, level.folder));
      if (what === "the screenshots differ") {
        what = difference(
          await lookInFreshTab(browser, original, first),
          await lookInFreshTab(browser, compacted, level.folder),
        );
      }
      if (what) found.push(`${level.name}: ${what}`);
    }
  } catch (error) {
    found.push(`could not be compared: ${error.message}`);
  }
  return found;
}

// One browser for each core takes the pages in turn, in one tab: Chromium
// draws no frame for a tab in the background. A tab that failed is not
// trusted with the next page.
const found = new Array(names.length);
let next = 0;
await Promise.all(
  Array.from({ length: Math.min(availableParallelism(), 4) }, async () => {
    const browser = await launch();
    try {
      let tab = await openTab(browser);
      while (next < names.length) {
        const i = next++;
        found[i] = await check(browser, tab, names[i]);
        if (found[i].some((what) => what.includes("could not be compared"))) {
          await tab.close().catch(() => {});
          tab = await openTab(browser);
        }
      }
    } finally {
      await browser.close();
    }
  }),
);
let differ = 0;
for (const [i, name] of names.entries()) {
  if (found[i].length > 0) differ++;
  for (const what of found[i]) console.log(`${name}: ${what}`);
}
rmSync(work, { recursive: true, force: true });
console.log(`${names.length} pages, ${differ} differ`);
process.exit(differ === 0 || reportOnly ? 0 : 1);
