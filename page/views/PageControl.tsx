import NavigateBeforeIcon from '@mui/icons-material/NavigateBefore';
import NavigateNextIcon from '@mui/icons-material/NavigateNext';
import ButtonBase from '@mui/material/ButtonBase';
import usePagination from '@mui/material/usePagination';
import Box from '@mui/material/Box';

function label(type: string, page: number | null, selected: boolean): string {
  if (type === 'page') return `${selected ? '' : 'Go to '}page ${page}`;
  return `Go to ${type} page`;
}

/**
 * The kit's page-number control in its default form (previous and next arrows, first and last
 * page, the current page with one neighbour each side, ellipses between), in the secondary
 * colour. Drawn from the kit's pagination logic and button base, which keeps the bundle lighter
 * than the full Pagination component.
 */
export function PageControl({
  count,
  page,
  onChange,
}: {
  count: number;
  page: number;
  onChange: (page: number) => void;
}) {
  const { items } = usePagination({ count, page, onChange: (_, chosen) => onChange(chosen) });
  return (
    <nav aria-label="pagination navigation">
      <Box
        component="ul"
        sx={{
          display: 'flex',
          flexWrap: 'wrap',
          alignItems: 'center',
          p: 0,
          m: 0,
          listStyle: 'none',
        }}
      >
        {items.map(({ type, page: itemPage, selected, disabled, onClick }, i) => (
          <li key={i}>
            {type.endsWith('ellipsis') ? (
              <Box sx={{ minWidth: 32, textAlign: 'center', mx: '3px', typography: 'body2' }}>
                …
              </Box>
            ) : (
              <ButtonBase
                aria-label={label(type, itemPage, selected)}
                aria-current={selected ? 'page' : undefined}
                disabled={disabled}
                onClick={onClick}
                sx={{
                  typography: 'body2',
                  minWidth: 32,
                  height: 32,
                  px: '6px',
                  mx: '3px',
                  borderRadius: '16px',
                  color: selected ? 'secondary.contrastText' : 'text.primary',
                  bgcolor: selected ? 'secondary.main' : 'transparent',
                  opacity: disabled ? 0.38 : 1,
                  transition: 'background-color 250ms',
                  '&:hover': { bgcolor: selected ? 'secondary.dark' : 'action.hover' },
                  '&.Mui-focusVisible': { bgcolor: selected ? 'secondary.dark' : 'action.focus' },
                }}
              >
                {type === 'page' ? (
                  itemPage
                ) : type === 'previous' ? (
                  <NavigateBeforeIcon fontSize="small" />
                ) : (
                  <NavigateNextIcon fontSize="small" />
                )}
              </ButtonBase>
            )}
          </li>
        ))}
      </Box>
    </nav>
  );
}
