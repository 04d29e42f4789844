// The folders form a stack, each using only those below it, and the modules of the engine (a
// header and its source file) never need each other: read from the #include lines of the tree.
// Only the command layer and the tools print; the search, the board and the tables report
// through the hooks the command layer installs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = process.env.OSPREL_SOURCE ?? resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const Floors = ['base', 'board', 'movegen', 'eval', 'tb', 'search', 'book', 'engine', 'tools'];

// file -> the project headers it includes
function readTree() {
  const files = new Map();
  for (const folder of Floors) {
    for (const name of readdirSync(join(root, folder))) {
      if (!/\.(h|cpp)$/.test(name)) continue;
      const path = `${folder}/${name}`;
      const text = readFileSync(join(root, path), 'utf8');
      const includes = [...text.matchAll(/^#include "([^"]+)"/gm)].map((m) => m[1]);
      files.set(path, { text, includes });
    }
  }
  return files;
}

const moduleOf = (path) => path.replace(/\.(h|cpp)$/, '');
const floorOf = (path) => Floors.indexOf(path.split('/')[0]);

// Module -> modules it needs (its header's and its source's includes together).
function moduleGraph(files) {
  const graph = new Map();
  for (const [path, { includes }] of files) {
    const from = moduleOf(path);
    if (!graph.has(from)) graph.set(from, new Set());
    for (const target of includes) {
      const to = moduleOf(target);
      if (to !== from) graph.get(from).add(to);
    }
  }
  return graph;
}

// Every cycle found by a depth-first walk, as the list of modules on it.
function cycles(graph) {
  const state = new Map();
  const stack = [];
  const found = [];
  const visit = (node) => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') found.push([...stack.slice(stack.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

const files = readTree();

test('every folder of engine code has its floor', () => {
  const unplaced = readdirSync(root, { withFileTypes: true })
    .filter((d) => d.isDirectory() && !/^(tests|cmake|build.*|node_modules|\..*)$/.test(d.name))
    .filter((d) => readdirSync(join(root, d.name)).some((n) => /\.(h|cpp)$/.test(n)))
    .map((d) => d.name)
    .filter((name) => !Floors.includes(name));
  assert.deepEqual(unplaced, []);
});

test('no file includes one from a higher floor', () => {
  const upward = [];
  for (const [path, { includes }] of files) {
    for (const target of includes) {
      const floor = floorOf(target);
      if (floor > floorOf(path)) upward.push(`${path} -> ${target}`);
    }
  }
  assert.deepEqual(upward, []);
});

test('no two modules need each other, directly or around a longer loop', () => {
  assert.deepEqual(cycles(moduleGraph(files)).map((c) => c.join(' -> ')), []);
});

test('the walk finds a planted loop', () => {
  const graph = new Map([
    ['a', new Set(['b'])],
    ['b', new Set(['c'])],
    ['c', new Set(['a'])],
  ]);
  assert.deepEqual(cycles(graph), [['a', 'b', 'c', 'a']]);
});

test('nothing between the ground and the command layer prints', () => {
  const printing = /\b(send|printf|puts|fputs|putchar)\s*\(|std::cout|std::cerr|\bstdout\b/;
  const found = [];
  for (const [path, { text }] of files) {
    const floor = floorOf(path);
    if (floor < Floors.indexOf('board') || floor > Floors.indexOf('book')) continue;
    text.split('\n').forEach((line, i) => {
      const code = line.replace(/\/\/.*$/, '');
      if (printing.test(code)) found.push(`${path}:${i + 1}: ${line.trim()}`);
    });
  }
  assert.deepEqual(found, []);
});
