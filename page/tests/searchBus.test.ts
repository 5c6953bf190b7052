import { describe, expect, it } from 'vitest';
import { createSearchBus } from '../app/searchBus';

describe('searchBus', () => {
  it('delivers synchronously to the listeners in the order they were added', () => {
    const bus = createSearchBus();
    const calls: string[] = [];
    const first = (t: string) => calls.push(`first:${t}`);
    const second = (t: string) => calls.push(`second:${t}`);
    bus.on('search', first);
    bus.on('search', second);
    bus.emit('search', '一');
    expect(calls).toEqual(['first:一', 'second:一']);

    bus.off('search', first);
    bus.emit('search', '二');
    expect(calls).toEqual(['first:一', 'second:一', 'second:二']);
  });

  it('does nothing when published with no listener, or when removing a stranger', () => {
    const bus = createSearchBus();
    expect(() => bus.emit('search', '一')).not.toThrow();
    expect(() => bus.off('search', () => {})).not.toThrow();
  });

  it('applies changes made during a delivery from the next publication on', () => {
    const bus = createSearchBus();
    const calls: string[] = [];
    const late = (t: string) => calls.push(`late:${t}`);
    const removed = (t: string) => calls.push(`removed:${t}`);
    const changer = (t: string) => {
      calls.push(`changer:${t}`);
      bus.on('search', late);
      bus.off('search', removed);
      bus.off('search', changer);
    };
    bus.on('search', changer);
    bus.on('search', removed);
    bus.emit('search', 'a');
    expect(calls).toEqual(['changer:a', 'removed:a']);
    bus.emit('search', 'b');
    expect(calls).toEqual(['changer:a', 'removed:a', 'late:b']);
  });
});
