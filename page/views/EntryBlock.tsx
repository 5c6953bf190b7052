import CardContent from '@mui/material/CardContent';
import CardHeader from '@mui/material/CardHeader';
import Divider from '@mui/material/Divider';
import List from '@mui/material/List';
import { Fragment } from 'react';
import type { Block, Header } from '../data/entry';
import { SenseGroup } from './SenseGroup';

const HEADER_FIELDS: ReadonlyArray<[keyof Header, string]> = [
  ['radical', '部首:'],
  ['strokes', '笔画:'],
  ['struct', '结构:'],
  ['variant', '异体字:'],
];

function HeaderFacts({ header }: { header: Header }) {
  return (
    <>
      {HEADER_FIELDS.filter(([field]) => header[field] !== undefined).map(([field, label]) => (
        <span key={field} style={{ paddingRight: 15 }}>
          <b>{label}</b>
          {header[field]}
        </span>
      ))}
    </>
  );
}

/** One reading of a headword: its heading, then its numbered sense groups. */
export function EntryBlock({ block }: { block: Block }) {
  const { header, content: groups } = block;
  return (
    <>
      {header && (
        <CardHeader
          avatar={<h1>{header.character}</h1>}
          title={header.pronunciation}
          subheader={<HeaderFacts header={header} />}
        />
      )}
      {groups && (
        <CardContent className="entry-block-content">
          <List>
            {groups.map((group, i) => (
              <Fragment key={i}>
                <SenseGroup index={i} senses={group} />
                {/* A line between groups, not an item of the list. */}
                {i < groups.length - 1 && <Divider variant="inset" component="li" aria-hidden />}
              </Fragment>
            ))}
          </List>
        </CardContent>
      )}
    </>
  );
}
