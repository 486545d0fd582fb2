import { describe, expect, it } from 'vitest';
import { isKeyedObject } from './guards';

class Entree {
  id = 'patient-1';
}

describe('isKeyedObject', () => {
  it.each([
    ['a literal object', { id: 'patient-1' }, true],
    ['an empty object', {}, true],
    ['an object without a prototype', Object.create(null) as object, true],
    ['a class instance', new Entree(), true],
    ['a parsed JSON object', JSON.parse('{"vault":2}') as unknown, true],
    ['an array', [1, 2], false],
    ['an empty array', [], false],
    ['null', null, false],
    ['undefined', undefined, false],
    ['a string', '{"id":1}', false],
    ['a number', 0, false],
    ['a boolean', true, false],
    ['a function', () => ({}), false],
  ])('%s', (_name, value, expected) => {
    expect(isKeyedObject(value)).toBe(expected);
  });
});
